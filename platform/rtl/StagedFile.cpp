#include "platform/rtl/StagedFile.h"

#include <atomic>
#include <cerrno>
#include <set>

#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Files.h"

namespace rtl {

namespace {

constexpr std::string_view kStagingMark = ".fw-";
constexpr std::string_view kStagingEnd = ".tmp";
// Room for the mark, the process and counter numbers and the end in a 255-byte name.
constexpr size_t kStagingNameRoom = 255 - 1 - kStagingMark.size() - 10 - 1 - 10 - kStagingEnd.size();

// The process is asked each time: a forked child names its files with its own number.
FW_GCC12_BUG105329_BEGIN
std::string StagingName(const std::string& name, unsigned n) {
  return "." + name.substr(0, kStagingNameRoom) + std::string(kStagingMark) +
         std::to_string(fs::ProcessId()) + "-" + std::to_string(n) + std::string(kStagingEnd);
}
FW_GCC12_BUG105329_END

unsigned NextNumber() {
  static std::atomic<unsigned> counter{0};
  return counter.fetch_add(1);
}

// The writers that pass no options (settings, dictionaries, outputs) always flush.
TStageOptions DefaultOptions() {
  return TStageOptions{};
}

[[noreturn]] void RaiseFor(const std::string& target, int error) {
  throw EStagedWriteError(target, ErrorText(error));
}

// Refuses a file its owner may not write: the owner's write bit decides, so the answer is
// the same for every user, root included.
void CheckWritable(const std::string& target, const TFileInfo& info) {
  if (info.IsRegular() && !info.OwnerMayWrite()) RaiseFor(target, EACCES);
}

// A target reached through its name must be a regular file: renaming over a device, a
// pipe or a folder would put a file where the system keeps something else (as root, over
// /dev/null itself). Writers that may meet such a target write to it in place instead.
void CheckReplaceable(const std::string& target, const TFileInfo& info) {
  if (info.IsFolder()) RaiseFor(target, EISDIR);
  if (!info.IsRegular()) throw EStagedWriteError(target, "Not a regular file");
  CheckWritable(target, info);
}

}  // namespace

void TStagedFile::Raise(int error) const {
  RaiseFor(target_, error);
}

const std::string& TStagedFile::Folder() const {
  static const std::string none;
  return folder_ ? folder_->Path() : none;
}

void TStagedFile::OpenFolderOf(const std::string& real) {
  auto folder = std::make_shared<TFolder>();
  if (const int error = fs::OpenFolder(ExtractFilePath(real), *folder)) Raise(error);
  folder_ = std::move(folder);
  name_ = ExtractFileName(real);
}

TStagedFile::TStagedFile(const std::string& target, std::string_view bytes, std::optional<std::uint32_t> mode)
    : target_(target), options_(DefaultOptions()) {
  OpenFolderOf(ResolveLinks(target));
  TFileInfo old;
  const bool replacing = fs::StatAt(*folder_, name_, old, false) == 0;
  if (replacing) CheckReplaceable(target_, old);
  Create(name_, mode, replacing, old, [&](TFile& file) { return fs::WriteAll(file, bytes); });
}

TStagedFile::TStagedFile(const std::string& target,
                         const std::function<void(const std::string& staging)>& write,
                         std::optional<std::uint32_t> mode)
    : target_(target), options_(DefaultOptions()) {
  OpenFolderOf(ResolveLinks(target));
  TFileInfo old;
  const bool replacing = fs::StatAt(*folder_, name_, old, false) == 0;
  if (replacing) CheckReplaceable(target_, old);
  // The writer opens the staging file by its name (and may make it anew); the file it
  // leaves then gets the owner and bits.
  Create(
      name_, mode, replacing, old,
      [&](TFile& file) {
        file.Close();
        write(folder_->Path() + temp_);
        return fs::OpenForWritingAt(*folder_, temp_, file);
      },
      true);
}

TStagedFile::TStagedFile(TSharedFolder folder, const std::string& name, std::string_view bytes,
                         const TFileInfo& old, const std::string& shown, const TStageOptions& options)
    : target_(shown), folder_(std::move(folder)), name_(name), options_(options) {
  CheckReplaceable(target_, old);
  Create(name_, std::nullopt, true, old, [&](TFile& file) { return fs::WriteAll(file, bytes); });
}

TStagedFile TStagedFile::BackupOf(const std::string& original, const std::string& backup) {
  TFile file;
  if (const int error = fs::OpenForReading(original, file)) RaiseFor(backup, error);
  TFileInfo from;
  if (const int error = fs::Info(file, from)) RaiseFor(backup, error);
  TStagedFile staged;
  staged.target_ = backup;
  staged.options_ = DefaultOptions();
  staged.OpenFolderOf(backup);
  TFileInfo there;
  fs::StatAt(*staged.folder_, staged.name_, there, false);
  const auto shared = staged.folder_;
  const std::string name = staged.name_;
  return BackupOf(shared, name, file, from, nullptr, there, backup, staged.options_);
}

TStagedFile TStagedFile::BackupOf(TSharedFolder folder, const std::string& name, const TFile& original,
                                  const TFileInfo& from, const std::string* oldBytes, const TFileInfo& there,
                                  const std::string& shown, const TStageOptions& options) {
  TStagedFile staged;
  staged.target_ = shown;
  staged.folder_ = std::move(folder);
  staged.name_ = name;
  staged.options_ = options;
  if (there.Exists()) {
    if (there.IsFolder()) RaiseFor(shown, EISDIR);
    CheckWritable(shown, there);
    // Already another name of the original (a run stopped between putting the backup and
    // the form in place): it holds the old content as it is.
    if (there.SameFile(from)) return staged;
  }
  if (from.links == 1) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      staged.temp_ = StagingName(name, NextNumber());
      const int error = fs::LinkOpenFile(original, *staged.folder_, staged.temp_);
      if (error == 0) return staged;
      if (error != EEXIST) break;
    }
    staged.temp_.clear();
  }
  // No link: a copy of the old bytes, with the original's bits and owner as a link would have.
  std::string read;
  if (!oldBytes) {
    if (const int error = fs::ReadAll(original, read, from.size)) RaiseFor(shown, error);
    oldBytes = &read;
  }
  staged.Create(name, from.mode, true, from, [&](TFile& file) { return fs::WriteAll(file, *oldBytes); });
  return staged;
}

void TStagedFile::Create(const std::string& forName, std::optional<std::uint32_t> mode, bool replacing,
                         const TFileInfo& old, const std::function<int(TFile& file)>& fill, bool remade) {
  if (!mode && replacing) mode = old.mode;
  // Created with its bits where the mask leaves them all: no change of mode is needed then.
  const std::uint32_t created = mode && !(*mode & 07000) ? *mode : 0666;
  TFile file;
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
    temp_ = StagingName(forName, NextNumber());
    error = fs::CreateExclusiveAt(*folder_, temp_, created, file);
  }
  if (error) {
    temp_.clear();
    Raise(error);
  }
  try {
    error = fill(file);
  } catch (...) {
    file.Close();
    Discard();
    throw;
  }
  if (!file.IsOpen()) {
    Discard();
    Raise(error);
  }
  // A replaced file stays its owner's and its group's, as an overwrite in place would keep
  // them; who may not hand a file over (anyone but root, for another owner) keeps the file
  // as the system gives it. Handing over clears the set-id bits, so the mode comes after.
  bool handedOver = false;
  if (!error && replacing && (old.owner != fs::EffectiveUser() || old.group != fs::EffectiveGroup()))
    handedOver = fs::SetOwner(file, old.owner, old.group) == 0;
  const bool modeRight = mode && !handedOver && !remade && created == *mode && !(*mode & fs::CreationMask());
  if (!error && mode && !modeRight) error = fs::SetMode(file, *mode);
  // Start the disk write now; Flush waits for it.
  if (!error && options_.flush && options_.startWriteOut) fs::StartWriteOut(file);
  if (error) {
    file.Close();
    Discard();
    Raise(error);
  }
  file_ = std::move(file);
}

TStagedFile::TStagedFile(TStagedFile&& other) noexcept
    : target_(std::move(other.target_)),
      folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      temp_(std::move(other.temp_)),
      file_(std::move(other.file_)),
      options_(other.options_),
      committed_(other.committed_) {
  other.temp_.clear();
}

TStagedFile::~TStagedFile() {
  Discard();
}

void TStagedFile::Discard() {
  file_.Close();
  if (!committed_ && !temp_.empty() && folder_) fs::RemoveAt(*folder_, temp_);
  temp_.clear();
}

int TStagedFile::Append(std::string_view bytes) {
  if (!file_.IsOpen()) return EBADF;
  return fs::WriteAll(file_, bytes);
}

void TStagedFile::Flush() {
  if (!file_.IsOpen()) return;
  int error = options_.flush ? fs::FlushData(file_) : 0;
  // The last chance to hear of a write that failed (a full disk on a network file system).
  const int closed = file_.Close();
  if (!error) error = closed;
  if (error) Raise(error);
}

void TStagedFile::Close() {
  if (!file_.IsOpen()) return;
  if (const int error = file_.Close()) Raise(error);
}

void TStagedFile::Commit() {
  if (temp_.empty()) return;
  if (file_.IsOpen()) Flush();
  if (const int error = fs::RenameAt(*folder_, temp_, *folder_, name_)) Raise(error);
  committed_ = true;
}

void TFolderSync::Add(const TSharedFolder& folder) {
  if (!folder) return;
  auto [it, inserted] = folders_.emplace(folder->Path(), folder);
  if (!inserted && !it->second) it->second = folder;
}

bool TFolderSync::Flushes() const {
  return flush_;
}

namespace {

// The folder's open handle, or the folder opened by its path.
int Reach(const std::string& path, const TSharedFolder& shared, TFolder& opened, const TFolder*& folder) {
  if (shared) {
    folder = shared.get();
    return 0;
  }
  folder = &opened;
  return fs::OpenFolder(path, opened);
}

}  // namespace

void TFolderSync::Sync(const std::function<void(const std::string& folder, int error)>& failed) {
  if (!Flushes()) folders_.clear();
  for (const auto& [path, shared] : folders_) {
    TFolder opened;
    const TFolder* folder = nullptr;
    int error = Reach(path, shared, opened, folder);
    if (!error) error = fs::FlushFolder(*folder);
    // A file system that cannot flush a folder on its own (EINVAL) makes a rename durable
    // with the file's own flush.
    if (error && error != EINVAL) failed(path, error);
  }
  folders_.clear();
}

void TFolderSync::SyncFileSystems(const std::function<void(const std::string& folder, int error)>& failed) {
  if (!Flushes()) folders_.clear();
  std::map<std::uint64_t, int> done;  // file system, and its error
  for (const auto& [path, shared] : folders_) {
    TFolder opened;
    const TFolder* folder = nullptr;
    if (const int error = Reach(path, shared, opened, folder)) {
      failed(path, error);
      continue;
    }
    TFileInfo info;
    int error = fs::Info(*folder, info);
    if (!error) {
      auto [it, first] = done.emplace(info.device, 0);
      if (first) it->second = fs::FlushFileSystem(*folder);
      error = it->second;
    }
    if (error) failed(path, error);
  }
  folders_.clear();
}

void TFolderSync::Sync(const std::string& target) {
  int first = 0;
  Sync([&](const std::string&, int error) {
    if (!first) first = error;
  });
  if (first) RaiseFor(target, first);
}

void ReplaceFile(const std::string& target, std::string_view bytes, std::optional<std::uint32_t> mode) {
  TStagedFile staged(target, bytes, mode);
  staged.Flush();
  staged.Commit();
  TFolderSync folder;
  folder.Add(staged.FolderHandle());
  folder.Sync(target);
}

void ReplaceFileKeepingBackup(const std::string& target, const std::string& backup, std::string_view bytes) {
  TFileInfo info;
  // Nothing to keep when there is no old file: an existing backup then stays as it is.
  if (backup.empty() || fs::Stat(target, info) != 0) return ReplaceFile(target, bytes);
  TStagedFile file(target, bytes);
  TStagedFile kept = TStagedFile::BackupOf(target, backup);
  kept.Flush();
  file.Flush();
  kept.Commit();
  TFolderSync sync;
  sync.Add(kept.FolderHandle());
  sync.Sync(backup);
  file.Commit();
  sync.Add(file.FolderHandle());
  sync.Sync(target);
}

TUpdateLock::TUpdateLock(const std::string& path) {
  if (fs::OpenFolder(ExtractFilePath(ResolveLinks(path)), folder_) == 0) fs::Lock(folder_, -1);
}

bool IsStagingFileName(std::string_view name, std::int64_t* pid) {
  if (name.size() < 1 + kStagingMark.size() + 3 + kStagingEnd.size() || name.front() != '.' ||
      name.substr(name.size() - kStagingEnd.size()) != kStagingEnd)
    return false;
  const std::string_view body = name.substr(0, name.size() - kStagingEnd.size());
  const size_t mark = body.rfind(kStagingMark);
  if (mark == std::string_view::npos || mark == 0) return false;
  const std::string_view numbers = body.substr(mark + kStagingMark.size());
  const size_t dash = numbers.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == numbers.size() || dash > 10 ||
      numbers.size() - dash - 1 > 10)
    return false;
  long long value = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i == dash) continue;
    if (numbers[i] < '0' || numbers[i] > '9') return false;
    if (i < dash) value = value * 10 + (numbers[i] - '0');
  }
  if (value <= 0 || value > 0x7fffffff) return false;
  if (pid) *pid = value;
  return true;
}

int RemoveStaleStagingFiles(const TFolder& folder, const std::vector<std::string>& stagingNames) {
  int removed = 0;
  const std::int64_t self = fs::ProcessId();
  for (const std::string& name : stagingNames) {
    std::int64_t pid = 0;
    if (!IsStagingFileName(name, &pid) || pid == self) continue;
    // A process of that number that still runs (or that we may not signal) may be a run
    // still staging: its files stay.
    if (fs::ProcessRuns(pid)) continue;
    TFileInfo info;
    if (fs::StatAt(folder, name, info, false) != 0 || !info.IsRegular()) continue;
    if (fs::RemoveAt(folder, name) == 0) ++removed;
  }
  return removed;
}

int RemoveStaleStagingFiles(const std::string& path) {
  TFolder folder;
  if (fs::OpenFolder(path, folder) != 0) return 0;
  std::vector<TFolderEntry> entries;
  fs::List(folder, entries);
  std::vector<std::string> names;
  for (const auto& e : entries)
    if (IsStagingFileName(e.name)) names.push_back(e.name);
  return RemoveStaleStagingFiles(folder, names);
}

}  // namespace rtl
