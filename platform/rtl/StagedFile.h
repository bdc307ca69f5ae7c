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
// - A symbolic link at the target is followed once: its target's folder is opened and the
//   staging file, the rename and the folder's flush all go through that open folder, so a
//   name swapped meanwhile cannot send the write elsewhere. The link stays.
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

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"

namespace rtl {

class EStagedWriteError : public EFCreateError {
 public:
  EStagedWriteError(const std::string& target, const std::string& reason)
      : EFCreateError("Cannot create file \"" + target + "\". " + reason), reason_(reason) {}
  const std::string& Reason() const { return reason_; }  // the system's reason alone

 private:
  std::string reason_;
};

// An open folder shared by the files staged in it (and the run that lists it).
using TSharedFolder = std::shared_ptr<const TFolder>;

// How a staged file reaches the disk; a field of the run that stages it, not of the process.
struct TStageOptions {
  // Off: the content is never flushed (Flush does nothing, no disk write is started), for
  // trees that may be thrown away; a power loss may then leave empty or torn files.
  bool flush = true;
  // Off: no disk write is started when the file is staged, for a caller that flushes the
  // whole file system of a group at once (TFolderSync::SyncFileSystems).
  bool startWriteOut = true;
};

class TStagedFile {
 public:
  // Stages `bytes` as the new content of `target`, named by a path: its links are followed
  // once, its folder opened, and from then on only that folder is used.
  TStagedFile(const std::string& target, std::string_view bytes,
              std::optional<std::uint32_t> mode = std::nullopt);
  // Stages what `write` puts into the staging file, named by the path it is given (for
  // writers that only take a file name); `write` raises to abandon the file.
  TStagedFile(const std::string& target, const std::function<void(const std::string& staging)>& write,
              std::optional<std::uint32_t> mode = std::nullopt);
  // Stages `bytes` as the new content of the regular file `name` in the open `folder`, whose
  // file `old` describes (the stat of the handle it was read through): its bits, owner and
  // group are kept. `shown` names it in messages.
  TStagedFile(TSharedFolder folder, const std::string& name, std::string_view bytes, const TFileInfo& old,
              const std::string& shown, const TStageOptions& options = {});

  // Stages `backup` to hold what `original` holds now. The backup name is never followed:
  // whatever stands there (a symbolic link, a dangling one, a pipe) is replaced by a regular
  // file; a folder or a read-only file there is refused. The staging file is a second name
  // of the original (no data is written) unless a link cannot be made (another file
  // system, one without links, too many links, an original with several names), where the
  // bytes are copied (the file is read). A backup name that already is another name of the
  // original needs nothing.
  static TStagedFile BackupOf(const std::string& original, const std::string& backup);
  // The same for the open file `original` (described by `originalInfo`, holding `oldBytes`
  // when the caller has read them; else it is read from where it stands when a copy is needed):
  // the backup `name` in the open `folder`, where `atBackup` is what stands at that name now
  // (a stat that does not follow links). The link is made to the open file itself, never to
  // whatever its name leads to by now.
  static TStagedFile BackupOf(TSharedFolder folder, const std::string& name, const TFile& original,
                              const TFileInfo& originalInfo, const std::string* oldBytes,
                              const TFileInfo& atBackup, const std::string& shown,
                              const TStageOptions& options = {});

  TStagedFile(TStagedFile&& other) noexcept;
  TStagedFile& operator=(TStagedFile&&) = delete;
  TStagedFile(const TStagedFile&) = delete;
  TStagedFile& operator=(const TStagedFile&) = delete;
  ~TStagedFile();  // removes the staging file unless it was committed

  // Adds bytes to the staged content (before Flush or Close); 0 or the system's error.
  int Append(std::string_view bytes);
  void Flush();  // waits until the staged content is on disk
  // Closes the staged file without waiting for the disk, for a caller that makes a whole
  // group durable at once (TFolderSync::SyncFileSystems); raises on a write the close reports.
  void Close();
  void Commit();  // renames it over the target; TFolderSync makes that durable

  const std::string& Target() const { return target_; }  // as the caller named it
  // The folder whose entries Commit changes ("" for the current folder).
  const std::string& Folder() const;
  const TSharedFolder& FolderHandle() const { return folder_; }

 private:
  TStagedFile() = default;
  void OpenFolderOf(const std::string& real);
  void Create(const std::string& forName, std::optional<std::uint32_t> mode, bool replacing,
              const TFileInfo& old, const std::function<int(TFile& file)>& fill, bool remade = false);
  // `remade`: `fill` may have made the file anew, so its bits are not those it was created with.
  void Discard();
  [[noreturn]] void Raise(int error) const;

  std::string target_;
  TSharedFolder folder_;  // the folder of the name that Commit replaces
  std::string name_;      // that name in it
  std::string temp_;      // the staging file's name in it; empty when there is nothing to put in place
  TFile file_;            // the staging file, open until it is flushed
  TStageOptions options_;
  bool committed_ = false;
};

// Folders whose entries have changed, each flushed once.
class TFolderSync {
 public:
  explicit TFolderSync(bool flush = true) : flush_(flush) {}
  // A folder by its path (opened again when it is flushed), or by its open handle.
  void Add(const std::string& folder) { folders_.emplace(folder, nullptr); }
  void Add(const TSharedFolder& folder);
  // Flushes every folder; `failed` hears each one that could not be flushed, with errno.
  void Sync(const std::function<void(const std::string& folder, int error)>& failed);
  // Raises EFCreateError naming `target` when a folder could not be flushed.
  void Sync(const std::string& target);
  // Flushes the whole file system of each folder once (syncfs): every file's content and
  // every name changed in it, also those of files closed without a flush. `failed` hears
  // each folder on a file system that could not be flushed.
  void SyncFileSystems(const std::function<void(const std::string& folder, int error)>& failed);

 private:
  bool Flushes() const;
  bool flush_;
  std::map<std::string, TSharedFolder> folders_;
};

// The whole replacement of one file: staged, flushed, renamed, its folder flushed.
void ReplaceFile(const std::string& target, std::string_view bytes,
                 std::optional<std::uint32_t> mode = std::nullopt);

// The same for a file kept as a backup before `target` is replaced: the backup is on disk
// (name and content) before the target changes. With `backup` empty it is ReplaceFile.
void ReplaceFileKeepingBackup(const std::string& target, const std::string& backup, std::string_view bytes);

// Held by a writer that reads a file, changes it and replaces it (a settings file, a
// dictionary), so that two such writers queue instead of one losing the other's change: a
// lock on the file's folder (the file itself is replaced, so a lock on it would not last),
// waited for as long as it takes. Nothing is locked where the file system has no locks or
// the folder cannot be opened (the write then reports what is wrong).
class TUpdateLock {
 public:
  explicit TUpdateLock(const std::string& path);

 private:
  TFolder folder_;
};

// True for a name this program gives its staging files; `pid` gets the process in the name.
bool IsStagingFileName(std::string_view name, std::int64_t* pid = nullptr);
template <typename Pid>
bool IsStagingFileName(std::string_view name, Pid* pid) {
  std::int64_t value = 0;
  const bool ours = IsStagingFileName(name, &value);
  if (ours && pid) *pid = static_cast<Pid>(value);
  return ours;
}
// Removes from `folder` the staging files of processes that no longer run (left by a run
// that was killed); any other file stays. Gives how many were removed.
int RemoveStaleStagingFiles(const std::string& folder);
// The same for an open folder whose staging names a listing found already: only those are
// looked at, so the folder is not listed again.
int RemoveStaleStagingFiles(const TFolder& folder, const std::vector<std::string>& stagingNames);

}  // namespace rtl
