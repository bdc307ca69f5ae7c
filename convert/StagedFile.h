#pragma once
// A file's new content, written beside it under a temporary name and renamed over it only
// once it is on disk, so the file always holds either its old or its whole new content,
// whatever happens in between (a kill, a full disk, a crash).
//
// The steps are separate so that a run over many files can write a whole batch, each
// file's disk write started at once, and then wait for them (Flush on each), which costs
// about one journal commit per batch instead of one per file. No file stays open between
// the steps, so a batch never runs into the limit of open files.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

class TStagedFile {
 public:
  // Writes the bytes to a temporary file in the target's folder. A symbolic link is
  // followed, so its target is what gets replaced. `mode` becomes the permission bits;
  // without it an existing target keeps its own, a new file gets 0666 less the umask. An
  // existing target keeps its owner and group where the system allows handing them over.
  // Raises EFCreateError naming `target` when the temporary file cannot be written.
  TStagedFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode = std::nullopt);
  ~TStagedFile();  // removes the temporary file unless it was committed
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;

  void Flush();   // waits until the content is on disk; raises EFCreateError
  void Commit();  // renames it over the target; raises EFCreateError

 private:
  void Discard();

  std::string target_;  // as the caller named it, for messages
  std::string real_;    // the name that is replaced
  std::string temp_;
  bool committed_ = false;
};
