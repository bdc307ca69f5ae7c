#pragma once
// The one way this program replaces a file: the new content is written beside it under a
// staging name, flushed, and renamed over it, so the file always holds either its old or
// its whole new content, whatever happens in between (a kill, a full disk, a crash).
//
// The steps are separate so that a run over many files can stage a whole group, start
// each file's disk write at once, wait for them (Flush on each), and only then put them in
// place (Commit on each, then one folder flush per folder with TFolderSync): one journal
// commit per group instead of one per file. A staged file stays open until it is flushed
// (or committed), so a group needs one open file per staged file; batches size their
// groups by the limit of open files.
//
// Rules every staged file keeps:
// - A symbolic link at the target is followed: its target is replaced and the link stays.
// - A target whose owner may not write it (mode bits, so root is refused too) is refused,
//   as the system the forms come from refuses to overwrite a read-only file.
// - An existing target keeps its permission bits unless a mode is given, and its owner and
//   group where the system allows handing them over (root); a new file gets 0666 less the
//   umask.
// - The staging name is ".<name>.fw-<pid>-<n>.tmp" in the target's folder, the name cut so
//   that the whole fits in any name the file system accepts; a later run recognises such
//   names whose process is gone (RemoveStaleStagingFiles).
//
// Failures raise EStagedWriteError: "Cannot create file "<target>". <the system's reason>".

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/rtl/Exceptions.h"

namespace rtl {

class EStagedWriteError : public EFCreateError {
 public:
  EStagedWriteError(const std::string& target, const std::string& reason)
      : EFCreateError("Cannot create file \"" + target + "\". " + reason), reason_(reason) {}
  const std::string& Reason() const { return reason_; }  // the system's reason alone

 private:
  std::string reason_;
};

class TStagedFile {
 public:
  // What a caller that has opened the target knows of it already, so that it is not asked
  // again: the target is a regular file that stat describes so, reached through its name
  // without a link when `isLink` is off.
  struct TKnownTarget {
    struct stat st;
    bool isLink = true;
  };

  // Stages `bytes` as the new content of `target`.
  TStagedFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode = std::nullopt,
              const TKnownTarget* known = nullptr);
  // Stages what `write` puts into the staging file, named by the path it is given (for
  // writers that only take a file name); `write` raises to abandon the file.
  TStagedFile(const std::string& target, const std::function<void(const std::string& staging)>& write,
              std::optional<mode_t> mode = std::nullopt);

  // Stages `backup` to hold what `original` holds now. The backup name is never followed:
  // whatever stands there (a symbolic link, a dangling one, a pipe) is replaced by a regular
  // file; a folder or a read-only file there is refused. The staging file is a second name
  // of the original (no data is written) unless a link cannot be made (another file
  // system, one without links, too many links, an original with several names), where the
  // bytes are copied: `oldBytes` when the caller has read them, else the file is read. A
  // backup name that already is another name of the original needs nothing.
  // `originalStat` and `atBackup` (what lstat gives for the backup name, or nothing), when
  // given, are taken as the caller found them.
  static TStagedFile BackupOf(const std::string& original, const std::string& backup,
                              const std::string* oldBytes = nullptr, const struct stat* originalStat = nullptr,
                              const std::optional<struct stat>* atBackup = nullptr);

  TStagedFile(TStagedFile&& other) noexcept;
  TStagedFile& operator=(TStagedFile&&) = delete;
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;
  ~TStagedFile();  // removes the staging file unless it was committed

  void Flush();   // waits until the staged content is on disk
  // Closes the staged file without waiting for the disk, for a caller that makes a whole
  // group durable at once (TFolderSync::SyncFileSystems); raises on a write the close reports.
  void Close();
  void Commit();  // renames it over the target; TFolderSync makes that durable

  // Off: the content is never flushed (Flush does nothing, no disk write is started), for
  // trees that may be thrown away; a power loss may then leave empty or torn files.
  // Set before the constructor runs: a setting of the whole process.
  static void SetFlushes(bool on);

  const std::string& Target() const { return target_; }  // as the caller named it
  // The folder whose entries Commit changes ("" for the current folder).
  const std::string& Folder() const { return folder_; }

 private:
  TStagedFile() = default;
  void Create(const std::string& forName, std::optional<mode_t> mode, bool replacing,
              const struct stat& old, const std::function<int(int& fd)>& fill, bool remade = false);
  // `remade`: `fill` may have made the file anew, so its bits are not those it was created with.
  void Discard();

  std::string target_;
  std::string real_;    // the name that Commit replaces
  std::string folder_;  // its folder
  std::string temp_;    // the staging file; empty when there is nothing to put in place
  int fd_ = -1;         // the staging file, open until it is flushed
  bool committed_ = false;
#ifdef _WIN32
  bool readOnlyAfterCommit_ = false;  // the mode asked for the read-only attribute
#endif
};

// Folders whose entries have changed, each flushed once.
class TFolderSync {
 public:
  void Add(const std::string& folder) { folders_.insert(folder); }
  // Flushes every folder; `failed` hears each one that could not be flushed, with errno.
  void Sync(const std::function<void(const std::string& folder, int error)>& failed);
  // Raises EFCreateError naming `target` when a folder could not be flushed.
  void Sync(const std::string& target);
  // Flushes the whole file system of each folder once (syncfs): every file's content and
  // every name changed in it, also those of files closed without a flush. `failed` hears
  // each folder on a file system that could not be flushed.
  void SyncFileSystems(const std::function<void(const std::string& folder, int error)>& failed);

 private:
  std::set<std::string> folders_;
};

// The whole replacement of one file: staged, flushed, renamed, its folder flushed.
void ReplaceFile(const std::string& target, std::string_view bytes, std::optional<mode_t> mode = std::nullopt);

// The same for a file kept as a backup before `target` is replaced: the backup is on disk
// (name and content) before the target changes. With `backup` empty it is ReplaceFile.
void ReplaceFileKeepingBackup(const std::string& target, const std::string& backup, std::string_view bytes);

// True for a name this program gives its staging files; `pid` gets the process in the name.
bool IsStagingFileName(std::string_view name, pid_t* pid = nullptr);
// Removes from `folder` the staging files of processes that no longer run (left by a run
// that was killed); any other file stays. Gives how many were removed.
int RemoveStaleStagingFiles(const std::string& folder);

}  // namespace rtl
