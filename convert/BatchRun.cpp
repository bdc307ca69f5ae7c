#include "convert/BatchRun.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"
#include "platform/rtl/SysUtils.h"

const char* const kSummaryTemplate =
    "Converted complete. Find files: %s\r\n Convert files: %s\r\n Error files: %s";

namespace {

// Files whose new content is written out together before any of them is put in place:
// the disk then commits the batch once instead of once per file.
constexpr size_t kCommitBatch = 64;
// Open files each prepared form holds until it is in place: the form (its lock), its
// staging file and a copied backup's.
constexpr size_t kFilesPerForm = 3;

// Commit batches each worker holds at most: the one it prepares and the one being put in
// place behind it.
constexpr size_t kBatchesPerWorker = 2;

// Files per commit batch for this many threads: kCommitBatch, or fewer where the limit of
// open files would be reached.
size_t CommitBatchSize(int threads) {
  const std::uint64_t limit = rtl::fs::OpenFileLimit();
  if (limit == 0) return kCommitBatch;
  // A quarter of the limit is the file search's for the folders it keeps open.
  const std::uint64_t spare = limit - limit / 4 > 64 ? limit - limit / 4 - 64 : 1;
  const std::uint64_t perThread =
      spare / (kFilesPerForm * kBatchesPerWorker * static_cast<std::uint64_t>(std::max(threads, 1)));
  return static_cast<size_t>(std::clamp<std::uint64_t>(perThread, 1, kCommitBatch));
}

// The machine's cores (2 where the system does not say).
unsigned Cores() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 2;
}

std::uint64_t DefaultMemoryBudget() {
  const std::uint64_t memory = rtl::fs::PhysicalMemory();
  return memory ? memory / 2 : std::uint64_t{1} << 30;
}

struct Pending {
  int index;
  BatchFileResult result;
  std::unique_ptr<TPreparedConvert> prepared;  // null when the file failed or in a dry run
};

// The one job every form of the run gets.
TFormJob JobFor(const BatchOptions& options, const TCharactersList& rules) {
  TFormJob job;
  job.action = options.action;
  job.rules = &rules;
  job.backup = options.backup;
  job.write = !options.dryRun;
  job.rewriteUnchanged = options.rewriteUnchanged;
  job.keepLines = options.dryRun && options.keepPreview;
  job.changedIsEnough = options.dryRun && options.changedIsEnough;
  job.describeChanges = options.describeChanges;
  job.stage.flush = options.sync;
  // A batch that flushes whole file systems needs no write started per file.
  job.stage.startWriteOut = options.sync && !options.flushFileSystems;
  return job;
}

// `refused`: for each form, why the run refuses it before anything is written (or empty).
Pending Prepare(int index, const TFormEntry& entry, const TFormJob& job, const TPrepareContext& context,
                const std::vector<std::string>& refused) {
  Pending p{index, {}, nullptr};
  BatchFileResult& r = p.result;
  if (!refused.empty() && !refused[static_cast<size_t>(index)].empty()) {
    r.error = refused[static_cast<size_t>(index)];
    return p;
  }
  try {
    p.prepared = PrepareForm(entry, job, context, &r.kind);
    r.converted = p.prepared->result;
    r.changed = p.prepared->changed;
    r.leftAlone = p.prepared->leftAlone;
    if (r.changed) r.changes = std::move(p.prepared->changes);
    if (job.keepLines)
      r.preview = FormPreview{std::move(p.prepared->before), std::move(p.prepared->after), r.changed,
                              std::move(p.prepared->beforeText), std::move(p.prepared->afterText)};
    if (!job.write) p.prepared.reset();
    r.ok = true;
  } catch (const std::exception& e) {
    p.prepared.reset();
    const TFormKind kind = r.kind;
    r = BatchFileResult{};
    r.kind = kind;
    r.error = e.what();
  }
  return p;
}

void Fail(Pending& p, const std::exception& e) {
  p.prepared.reset();
  const TFormKind kind = p.result.kind;
  p.result = BatchFileResult{};
  p.result.kind = kind;
  p.result.error = e.what();
}

// The files of the batch whose folder could not be flushed fail with that reason.
void FailInFolders(std::vector<Pending>& batch, std::vector<std::pair<std::string, int>>& failed,
                   const std::function<std::string(const TPreparedConvert&)>& folderOf) {
  for (auto& p : batch)
    for (const auto& [folder, error] : failed)
      if (p.prepared && folderOf(*p.prepared) == folder)
        Fail(p, rtl::EFCreateError("Cannot create file \"" + folder + "\". " +
                                   std::generic_category().message(error)));
}

// Puts every prepared file of the batch in place, in order; each failure stays with its
// file. The backups (second names of the old forms) go in place first, before the new forms'
// content is waited for: the file system then writes their names out with that content, and
// the flush of their folders that follows, which makes every backup durable before its form
// is replaced, finds little left to do. Then the forms, and their folders. A form whose
// content cannot be flushed stays as it was, its backup then holding those same bytes.
void CommitAll(std::vector<Pending>& batch, bool flushFileSystems, bool sync) {
  rtl::TFolderSync backups(sync);
  for (auto& p : batch) {
    if (!p.prepared) continue;
    try {
      p.prepared->CommitBackup(backups);
    } catch (const std::exception& e) {
      Fail(p, e);
    }
  }
  std::vector<std::pair<std::string, int>> failed;
  auto collect = [&](const std::string& folder, int error) { failed.emplace_back(folder, error); };
  if (flushFileSystems) {
    // One flush of each file system for the whole batch: the new forms' content and the
    // backups' names together.
    rtl::TFolderSync staged(sync);
    for (auto& p : batch) {
      if (!p.prepared) continue;
      try {
        p.prepared->Close();
        if (p.prepared->backup) staged.Add(p.prepared->backup->FolderHandle());
        if (p.prepared->form) staged.Add(p.prepared->form->FolderHandle());
      } catch (const std::exception& e) {
        Fail(p, e);
      }
    }
    staged.SyncFileSystems(collect);
    FailInFolders(batch, failed,
                  [](const TPreparedConvert& c) { return c.backup ? c.backup->Folder() : "\n"; });
    FailInFolders(batch, failed, [](const TPreparedConvert& c) { return c.form ? c.form->Folder() : "\n"; });
  } else {
    for (auto& p : batch) {
      if (!p.prepared) continue;
      try {
        p.prepared->Flush();
      } catch (const std::exception& e) {
        Fail(p, e);
      }
    }
    backups.Sync(collect);
    FailInFolders(batch, failed,
                  [](const TPreparedConvert& c) { return c.backup ? c.backup->Folder() : "\n"; });
  }
  rtl::TFolderSync forms(sync);
  for (auto& p : batch) {
    if (!p.prepared) continue;
    try {
      p.prepared->CommitForm(forms);
    } catch (const std::exception& e) {
      Fail(p, e);
    }
  }
  failed.clear();
  if (flushFileSystems)
    forms.SyncFileSystems(collect);
  else
    forms.Sync(collect);
  FailInFolders(batch, failed, [](const TPreparedConvert& c) { return c.form ? c.form->Folder() : "\n"; });
  for (auto& p : batch) p.prepared.reset();
}

// Staging files that a killed run left in the folders of the run's files: those the search's
// listing found, or, for folders no listing saw, those a listing finds now.
void RemoveLeftovers(const TFormList& list) {
  std::set<const rtl::TFolder*> listed;
  std::set<std::string> listedPaths;
  for (const auto& f : list.folders) {
    listedPaths.insert(f.path);
    if (f.folder) {
      listed.insert(f.folder.get());
      rtl::RemoveStaleStagingFiles(*f.folder, f.stagingNames);
    } else if (!f.stagingNames.empty()) {
      rtl::TFolder folder;
      if (rtl::fs::OpenFolder(f.path, folder) == 0) rtl::RemoveStaleStagingFiles(folder, f.stagingNames);
    }
  }
  std::set<std::string> others;
  for (const auto& form : list.forms)
    if (form.folder ? !listed.count(form.folder.get()) : !listedPaths.count(rtl::ExtractFilePath(form.path)))
      others.insert(rtl::ExtractFilePath(form.path));
  for (const auto& folder : others) rtl::RemoveStaleStagingFiles(folder);
}

void Count(BatchCounts& counts, const BatchFileResult& r) {
  if (r.kind == TFormKind::Binary) ++counts.binaryForms;
  if (r.kind == TFormKind::Text) ++counts.textForms;
  if (!r.ok) return;
  ++counts.handled;
  if (r.converted) ++counts.converted;
  if (r.changed) ++counts.changed;
  if (r.leftAlone) ++counts.leftAlone;
}

// Says which name a form touches, as the same name however it is reached: its folder by
// identity (device and inode, one stat per open folder), its own name as it stands, since
// the file itself may not exist yet, like a backup.
class RealNames {
 public:
  std::string InFolder(const TFormEntry& form, const std::string& name) {
    const rtl::TFolder* folder = form.folder.get();
    if (!folder) return form.path.substr(0, form.path.size() - form.name.size()) + name;
    auto it = folders_.find(folder);
    if (it == folders_.end()) {
      rtl::TFileInfo info;
      const std::string id = rtl::fs::Info(*folder, info) == 0 ? "folder:" + std::to_string(info.device) +
                                                                     ":" + std::to_string(info.inode) + "/"
                                                               : folder->Path();
      it = folders_.emplace(folder, id).first;
    }
    return it->second + name;
  }
  // A link's target by its folder's identity.
  std::string OfLink(const std::string& path) {
    const std::string resolved = rtl::ResolveLinks(path);
    const std::string folder = rtl::ExtractFilePath(resolved);
    auto it = byPath_.find(folder);
    if (it == byPath_.end()) {
      rtl::TFileInfo info;
      const std::string id =
          rtl::fs::Stat(folder.empty() ? "." : folder, info) == 0
              ? "folder:" + std::to_string(info.device) + ":" + std::to_string(info.inode) + "/"
              : folder;
      it = byPath_.emplace(folder, id).first;
    }
    return it->second + rtl::ExtractFileName(resolved);
  }

 private:
  std::map<const rtl::TFolder*, std::string> folders_;
  std::map<std::string, std::string> byPath_;
};

// The names through which two files of a run could touch each other: the file itself (by
// name and by identity) and, with backups, its backup. One name space for both, so a file
// that is another's backup (a link to it, say) waits until that backup is made.
// The backup name is never followed, so its own name is the one it touches. The listing's
// stat tells all of it for a file that is no link.
std::vector<std::string> TouchedNames(RealNames& real, const TFormEntry& form, bool backup) {
  const bool link = form.info.type == rtl::TFileType::Link;
  std::vector<std::string> names{link ? real.OfLink(form.path) : real.InFolder(form, form.name)};
  if (backup) names.push_back(real.InFolder(form, BackupFileName(form.name)));
  const rtl::TFileInfo& file = form.Followed();
  if (file.IsRegular())
    names.push_back("inode:" + std::to_string(file.device) + ":" + std::to_string(file.inode));
  return names;
}

// Files that must be handled one after the other, in list order: those that share a name
// they touch, directly or through others. Groups come in the order of their first file.
std::vector<std::vector<int>> Groups(const std::vector<std::vector<std::string>>& touched) {
  const int n = static_cast<int>(touched.size());
  std::vector<int> parent(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) parent[static_cast<size_t>(i)] = i;
  auto find = [&](int i) {
    while (parent[static_cast<size_t>(i)] != i)
      i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
    return i;
  };
  std::map<std::string, int> owner;
  for (int i = 0; i < n; ++i)
    for (const auto& name : touched[static_cast<size_t>(i)]) {
      auto [it, inserted] = owner.emplace(name, i);
      if (!inserted) {
        const int a = find(it->second), b = find(i);
        if (a != b) parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
      }
    }
  std::vector<std::vector<int>> groups;
  std::map<int, size_t> byRoot;
  for (int i = 0; i < n; ++i) {
    auto [it, inserted] = byRoot.emplace(find(i), groups.size());
    if (inserted) groups.emplace_back();
    groups[it->second].push_back(i);
  }
  return groups;
}

// The groups cut into runs of consecutive groups in one folder that workers take one at a
// time: a folder's files in one run where there are enough folders to go round, else in as
// few equal parts as keep every worker busy (`runLength` files at least). The first parts of
// all folders come first, then the second parts, and so on, so workers at the same time are
// in folders of their own: files created and renamed in one folder wait for each other.
std::vector<std::vector<int>> FolderRuns(const std::vector<std::vector<int>>& groups,
                                         const std::vector<TFormEntry>& files, size_t runLength) {
  struct Folder {
    std::vector<const std::vector<int>*> groups;
    size_t files = 0;
  };
  std::vector<Folder> folders;
  std::map<std::string, size_t> byPath;
  for (const auto& group : groups) {
    const std::string path = rtl::ExtractFilePath(files[static_cast<size_t>(group.front())].path);
    auto [it, inserted] = byPath.emplace(path, folders.size());
    if (inserted) folders.emplace_back();
    folders[it->second].groups.push_back(&group);
    folders[it->second].files += group.size();
  }
  // Each folder's parts, a group never cut.
  std::vector<std::vector<std::vector<int>>> parts(folders.size());
  size_t most = 0;
  for (size_t f = 0; f < folders.size(); ++f) {
    const size_t count = (folders[f].files + runLength - 1) / std::max<size_t>(runLength, 1);
    const size_t each = (folders[f].files + count - 1) / std::max<size_t>(count, 1);
    auto& runs = parts[f];
    for (const auto* group : folders[f].groups) {
      if (runs.empty() || (runs.back().size() >= each)) runs.emplace_back();
      runs.back().insert(runs.back().end(), group->begin(), group->end());
    }
    most = std::max(most, runs.size());
  }
  std::vector<std::vector<int>> runs;
  for (size_t p = 0; p < most; ++p)
    for (auto& folderParts : parts)
      if (p < folderParts.size()) runs.push_back(std::move(folderParts[p]));
  return runs;
}

using BatchDone = std::function<void(std::vector<Pending>&)>;

// Puts the batches a worker hands over in place on a thread of its own, in the order they
// come, so that the worker prepares its next batch while its last one is flushed and renamed
// (CommitAll, the same steps as without it). Each batch's results go to its `done`, on this
// thread.
class CommitThread {
 public:
  explicit CommitThread(const BatchOptions& options)
      : flushFileSystems_(options.flushFileSystems), sync_(options.sync) {}
  ~CommitThread() { Stop(); }
  CommitThread(const CommitThread&) = delete;
  CommitThread& operator=(const CommitThread&) = delete;
  // False where the system refuses the thread (or `refuse`, the tests' seam): the batches
  // are then put in place by the threads that prepare them.
  bool Start(bool refuse) {
    try {
      if (refuse) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }
  bool Running() const { return thread_.joinable(); }
  // Hands over a batch; gives its ticket for WaitFor.
  std::uint64_t Submit(std::vector<Pending> batch, BatchDone done) {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(Job{std::move(batch), std::move(done), ++submitted_});
    work_.notify_one();
    return submitted_;
  }
  // Until the batch of `ticket` is in place and its results are handed on.
  void WaitFor(std::uint64_t ticket) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return committed_ >= ticket; });
  }
  // Puts what is queued in place and ends the thread.
  void Stop() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      work_.notify_one();
    }
    thread_.join();
  }

 private:
  struct Job {
    std::vector<Pending> batch;
    BatchDone done;
    std::uint64_t ticket = 0;
  };
  void Loop() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      CommitAll(job.batch, flushFileSystems_, sync_);
      job.done(job.batch);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        committed_ = job.ticket;
      }
      finished_.notify_all();
    }
  }

  const bool flushFileSystems_;
  const bool sync_;
  std::mutex mutex_;
  std::condition_variable work_, finished_;
  std::deque<Job> queue_;
  std::uint64_t submitted_ = 0, committed_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

// Collects a worker's prepared files and commits them in batches, through the commit thread
// when there is one (a batch in place behind the one being prepared, at most), else at once.
// A file that touches a name of one still waiting in a batch waits until that batch is in
// place, so it sees that file's result.
class Committer {
 public:
  Committer(const std::vector<std::vector<std::string>>& touched, size_t batchSize,
            const BatchOptions& options, CommitThread& thread, BatchDone done)
      : touched_(touched),
        batchSize_(batchSize),
        flushFileSystems_(options.flushFileSystems),
        sync_(options.sync),
        thread_(thread),
        done_(std::move(done)) {}
  ~Committer() { Wait(); }
  Committer(const Committer&) = delete;
  Committer& operator=(const Committer&) = delete;
  void BeforePrepare(int index) {
    const auto& names = touched_[static_cast<size_t>(index)];
    for (const auto& name : names)
      if (names_.count(name)) {
        Finish();
        return;
      }
    for (const auto& name : names)
      if (inFlight_.count(name)) {
        Wait();
        return;
      }
  }
  void Add(Pending p) {
    for (const auto& name : touched_[static_cast<size_t>(p.index)]) names_.insert(name);
    batch_.push_back(std::move(p));
    if (batch_.size() >= batchSize_) Flush();
  }
  // Sends the batch on its way: to the commit thread once the one before it is in place.
  void Flush() {
    if (batch_.empty()) return;
    if (!thread_.Running()) {
      CommitAll(batch_, flushFileSystems_, sync_);
      done_(batch_);
    } else {
      Wait();
      inFlight_.swap(names_);
      ticket_ = thread_.Submit(std::move(batch_), done_);
    }
    batch_.clear();
    names_.clear();
  }
  // Every file this committer holds in place (and its lock let go).
  void Finish() {
    Flush();
    Wait();
  }

 private:
  void Wait() {
    if (ticket_) thread_.WaitFor(ticket_);
    ticket_ = 0;
    inFlight_.clear();
  }
  const std::vector<std::vector<std::string>>& touched_;
  const size_t batchSize_;
  const bool flushFileSystems_;
  const bool sync_;
  CommitThread& thread_;
  BatchDone done_;
  std::vector<Pending> batch_;
  std::set<std::string> names_;     // touched by the batch being prepared
  std::set<std::string> inFlight_;  // touched by the batch being put in place
  std::uint64_t ticket_ = 0;        // of that batch
};

// What each file's preparation is told: the lock is taken (unless nothing is written), and
// before waiting for another run's lock the committer puts its own prepared files in place.
TPrepareContext ContextFor(const BatchOptions& options, Committer& committer, TMemoryBudget* budget,
                           const BatchCallbacks& cb, int& index) {
  TPrepareContext context;
  context.lock = !options.dryRun;
  context.beforeWaiting = [&committer] { committer.Finish(); };
  if (cb.waitingForOtherRun)
    context.waiting = [&cb, &index](const std::string&) { cb.waitingForOtherRun(index); };
  if (budget) context.reserveMemory = [budget](std::uint64_t size) { return budget->Reserve(size); };
  context.lockWaitMs = options.lockTimeout < 0 ? -1 : static_cast<std::int64_t>(options.lockTimeout * 1000);
  context.beforeRead = options.beforeRead;
  return context;
}

std::vector<std::vector<std::string>> AllTouchedNames(const std::vector<TFormEntry>& files, bool backup) {
  std::vector<std::vector<std::string>> touched;
  touched.reserve(files.size());
  RealNames real;
  for (const auto& f : files) touched.push_back(TouchedNames(real, f, backup));
  return touched;
}

// The run with one job: files prepared one after another on the calling thread, their
// batches put in place behind them on the commit thread, and the results reported here, in
// list order, as their batches are in place.
BatchCounts RunSerial(const std::vector<TFormEntry>& files, const std::vector<std::string>& refused,
                      const TCharactersList& rules, const BatchOptions& options, const BatchCallbacks& cb) {
  const TFormJob job = JobFor(options, rules);
  BatchCounts counts;
  counts.found = static_cast<int>(files.size());
  const auto touched = AllTouchedNames(files, options.backup);
  int reported = 0;
  std::mutex mutex;
  std::vector<std::pair<int, BatchFileResult>> ready;
  const auto report = [&] {
    std::vector<std::pair<int, BatchFileResult>> now;
    {
      std::lock_guard<std::mutex> lock(mutex);
      now.swap(ready);
    }
    for (const auto& [index, result] : now) {
      Count(counts, result);
      if (cb.fileDone) cb.fileDone(index, result);
      if (cb.progress) cb.progress(++reported, counts.found);
    }
  };
  // The commit thread is the run's first thread beside the calling one; a machine of one core
  // has no room for it.
  CommitThread thread(options);
  thread.Start(options.failThreadsFrom == 0 || Cores() < 2);
  Committer committer(touched, CommitBatchSize(1), options, thread, [&](std::vector<Pending>& batch) {
    std::lock_guard<std::mutex> lock(mutex);
    for (auto& p : batch) ready.emplace_back(p.index, std::move(p.result));
  });
  int current = 0;
  const TPrepareContext context = ContextFor(options, committer, nullptr, cb, current);
  for (int k = 0; k < counts.found; ++k) {
    if (options.stopRequested && options.stopRequested()) {
      counts.notStarted = counts.found - k;
      break;
    }
    committer.BeforePrepare(k);
    report();
    if (cb.fileStarting) cb.fileStarting(k);
    current = k;
    committer.Add(Prepare(k, files[static_cast<size_t>(k)], job, context, refused));
  }
  committer.Finish();
  report();
  return counts;
}

BatchCounts RunParallel(const std::vector<TFormEntry>& files, const std::vector<std::string>& refused,
                        const TCharactersList& rules, const BatchOptions& options, const BatchCallbacks& cb) {
  const TFormJob job = JobFor(options, rules);
  const int total = static_cast<int>(files.size());
  const auto touched = AllTouchedNames(files, options.backup);
  const std::vector<std::vector<int>> groups = Groups(touched);
  std::vector<std::optional<BatchFileResult>> results(files.size());
  std::mutex mutex;
  std::condition_variable changed;
  int finished = 0;
  const int threads = std::min<int>(options.jobs, static_cast<int>(groups.size()));
  const size_t batchSize = CommitBatchSize(threads);
  // A group's files stay in list order on one worker: a run holds whole groups. Runs are a
  // commit batch long at least, and long enough for two runs a worker.
  const size_t runLength = std::max(batchSize, (files.size() + 2 * static_cast<size_t>(threads) - 1) /
                                                   (2 * static_cast<size_t>(std::max(threads, 1))));
  const std::vector<std::vector<int>> runs = FolderRuns(groups, files, runLength);
  std::atomic<size_t> nextRun{0};
  TMemoryBudget budget(options.memoryBudget ? options.memoryBudget : DefaultMemoryBudget());
  const int workers = std::min<int>(threads, static_cast<int>(runs.size()));
  // Each worker's commit thread counts after the workers. Workers that take every core put
  // their batches in place themselves: a commit thread then only takes turns with them (and
  // in their folders, with their staging files) and measured slower.
  const bool refuseCommitThreads = (options.failThreadsFrom >= 0 && workers >= options.failThreadsFrom) ||
                                   2 * static_cast<unsigned>(workers) > Cores();

  auto worker = [&] {
    CommitThread thread(options);
    thread.Start(refuseCommitThreads);
    Committer committer(touched, batchSize, options, thread, [&](std::vector<Pending>& batch) {
      std::lock_guard<std::mutex> lock(mutex);
      for (auto& p : batch) {
        results[static_cast<size_t>(p.index)] = std::move(p.result);
        ++finished;
      }
      changed.notify_one();
    });
    int current = 0;
    const TPrepareContext context = ContextFor(options, committer, &budget, cb, current);
    for (size_t g = nextRun++; g < runs.size(); g = nextRun++)
      for (int index : runs[g]) {
        committer.BeforePrepare(index);
        current = index;
        committer.Add(Prepare(index, files[static_cast<size_t>(index)], job, context, refused));
      }
    committer.Finish();
  };
  // The threads the system gives: where it refuses more (a limit of processes), the run
  // goes on with those it has, and with none, on the calling thread.
  std::vector<std::thread> pool;
  pool.reserve(static_cast<size_t>(threads));
  for (int t = 0; t < workers; ++t) {
    try {
      const int failFrom = options.failThreadsFrom;
      if (failFrom >= 0 && t >= failFrom)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (pool.empty()) worker();

  BatchCounts counts;
  counts.found = total;
  int reported = 0;
  int shownDone = 0;
  // A callback that raises ends the report; the workers still finish their files (nothing
  // is left half done) and are joined before the error goes on.
  std::exception_ptr failure;
  std::unique_lock<std::mutex> lock(mutex);
  while (reported < total) {
    changed.wait(lock,
                 [&] { return finished > shownDone || results[static_cast<size_t>(reported)].has_value(); });
    const int done = finished;
    std::vector<std::pair<int, BatchFileResult>> ready;
    while (reported < total && results[static_cast<size_t>(reported)]) {
      ready.emplace_back(reported, std::move(*results[static_cast<size_t>(reported)]));
      results[static_cast<size_t>(reported)].reset();
      ++reported;
    }
    // The callbacks may print; the workers need not wait for them.
    lock.unlock();
    try {
      for (const auto& [index, r] : ready) {
        Count(counts, r);
        if (cb.fileDone) cb.fileDone(index, r);
      }
      if (cb.progress && done > shownDone) cb.progress(done, total);
    } catch (...) {
      failure = std::current_exception();
      break;
    }
    shownDone = done;
    lock.lock();
  }
  if (lock.owns_lock()) lock.unlock();
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
  return counts;
}

}  // namespace

std::string FormatSummary(const std::string& templ, const BatchCounts& counts) {
  return rtl::Format(templ, {rtl::IntToStr(counts.handled), rtl::IntToStr(counts.converted),
                             rtl::IntToStr(counts.errors())});
}

int ProgressPosition(int k, int found) {
  return found > 0 ? (k + 1) * 100 / found : 0;
}

TMemoryBudget::TMemoryBudget(std::uint64_t total) : total_(std::max<std::uint64_t>(total, 1)) {}

std::shared_ptr<void> TMemoryBudget::Reserve(std::uint64_t fileSize) {
  const std::uint64_t most = total_ / kMemoryPerFormByte;
  const std::uint64_t need =
      fileSize >= most ? total_ : std::max<std::uint64_t>(fileSize, 1) * kMemoryPerFormByte;
  std::unique_lock<std::mutex> lock(mutex_);
  room_.wait(lock, [&] { return used_ + need <= total_; });
  used_ += need;
  return std::shared_ptr<void>(nullptr, [this, need](void*) {
    std::lock_guard<std::mutex> guard(mutex_);
    used_ -= need;
    room_.notify_all();
  });
}

std::uint64_t TMemoryBudget::Used() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return used_;
}

BatchCounts RunBatch(const TFormList& forms, const TCharactersList& rules, const BatchOptions& options,
                     const BatchCallbacks& callbacks) {
  if (!options.dryRun) RemoveLeftovers(forms);
  // Forms whose backups would meet are refused before anything is written.
  std::vector<std::string> refused;
  if (options.backup) {
    std::vector<std::string> paths;
    paths.reserve(forms.forms.size());
    for (const TFormEntry& f : forms.forms) paths.push_back(f.path);
    refused = BackupNameClashes(paths);
  }
  if (options.jobs <= 1 || forms.forms.size() <= 1)
    return RunSerial(forms.forms, refused, rules, options, callbacks);
  return RunParallel(forms.forms, refused, rules, options, callbacks);
}

BatchCounts RunBatch(const std::vector<std::string>& files, const TCharactersList& rules,
                     const BatchOptions& options, const BatchCallbacks& callbacks) {
  TFormList list;
  list.forms = EntriesOf(files);
  return RunBatch(list, rules, options, callbacks);
}

std::vector<std::string> UniqueFiles(const std::vector<std::string>& files) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> seenIds;
  std::set<std::string> seenNames;
  std::vector<std::string> unique;
  for (const auto& f : files) {
    rtl::TFileInfo info;
    const bool known = rtl::fs::Stat(f, info) == 0 ? !seenIds.insert({info.device, info.inode}).second
                                                   : !seenNames.insert(f).second;
    if (!known) unique.push_back(f);
  }
  return unique;
}
