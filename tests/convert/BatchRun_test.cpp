#include "convert/BatchRun.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "convert/FindFiles.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Form(const std::string& name, bool lastIsFlat = false) {
  return streaming::TextToResource("object " + name + ": T" + name +
                                   "\r\n  Flat = True\r\n  HotTrack = True\r\n" +
                                   (lastIsFlat ? "  Flat = False\r\n" : "  Tag = 1\r\n") + "end\r\n");
}

TCharactersList Defaults() {
  TCharactersList rules;
  AppendDefaultRules(rules);
  return rules;
}

TEST(BatchRun, ThreeFilesOneBadGiveTwoTwoOneAndProgress33_66_100) {
  fwtest::TempDir t;
  const std::vector<std::string> files = {t.write("A.dfm", Form("A")), t.write("B.dfm", "not a form"),
                                          t.write("C.dfm", Form("C"))};
  TCharactersList rules = Defaults();
  std::vector<int> positions;
  std::vector<int> doneOrder;
  BatchCallbacks cb;
  cb.fileStarting = [&](int k) { positions.push_back(ProgressPosition(k, 3)); };
  cb.fileDone = [&](int k, const BatchFileResult& r) {
    doneOrder.push_back(k);
    EXPECT_EQ(r.ok, k != 1);
    EXPECT_EQ(r.error.empty(), k != 1);
  };
  const BatchCounts counts = RunBatch(files, rules, {}, cb);
  EXPECT_EQ(positions, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(doneOrder, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FormatSummary(kSummaryTemplate, counts),
            "Converted complete. Find files: 2\r\n Convert files: 2\r\n Error files: 1");
}

// A stop asked for while a file is converted ends the run after that file: it and the files
// before it are done and in place, the rest are untouched and counted as not started, not as
// failed.
FW_GCC12_BUG105329_BEGIN
TEST(BatchRun, AStopEndsTheRunAfterTheCurrentFile) {
  fwtest::TempDir t;
  std::vector<std::string> files;
  for (int i = 0; i < 5; ++i) files.push_back(t.write("F" + std::to_string(i) + ".dfm", Form("F")));
  TCharactersList rules = Defaults();
  BatchOptions options;
  bool stop = false;
  options.stopRequested = [&] { return stop; };
  BatchCallbacks cb;
  std::vector<int> started, done;
  cb.fileStarting = [&](int k) {
    started.push_back(k);
    if (k == 1) stop = true;  // the user presses Stop while the second file is converted
  };
  cb.fileDone = [&](int k, const BatchFileResult& r) {
    done.push_back(k);
    EXPECT_TRUE(r.ok) << r.error;
  };
  const BatchCounts counts = RunBatch(files, rules, options, cb);
  EXPECT_EQ(started, (std::vector<int>{0, 1}));
  EXPECT_EQ(done, (std::vector<int>{0, 1}));
  EXPECT_EQ(counts.handled, 2);
  EXPECT_EQ(counts.notStarted, 3);
  EXPECT_EQ(counts.errors(), 0);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fs::exists(t.file("F" + std::to_string(i) + ".~df")), i < 2);
    EXPECT_EQ(fwtest::readFile(files[static_cast<size_t>(i)]) == Form("F"), i >= 2);
  }
}
FW_GCC12_BUG105329_END

TEST(BatchRun, UntickedRulesCountAsHandledNotConverted) {
  fwtest::TempDir t;
  const std::vector<std::string> files = {t.write("A.dfm", Form("A")), t.write("B.dfm", Form("B"))};
  TCharactersList rules = Defaults();
  for (int i = 0; i < rules.Count(); ++i) rules.Items(i)->Checked = false;
  const BatchCounts counts = RunBatch(files, rules, {});
  EXPECT_EQ(FormatSummary(kSummaryTemplate, counts),
            "Converted complete. Find files: 2\r\n Convert files: 0\r\n Error files: 0");
  EXPECT_EQ(ProgressPosition(0, 0), 0);
}

// A tree with good forms, bad ones, names that are other files' backup names, and forms
// that share a backup name.
FW_GCC12_BUG105329_BEGIN
void MakeTree(const fs::path& root) {
  for (int d = 0; d < 4; ++d)
    for (int i = 0; i < 12; ++i) {
      const std::string name = "F" + std::to_string(i);
      const fs::path dir = root / ("d" + std::to_string(d));
      fs::create_directories(dir);
      fwtest::writeFile(dir / (name + ".dfm"), i % 5 == 4 ? "broken" : Form(name, i % 7 == 6));
      if (i % 3 == 0) fwtest::writeFile(dir / (name + ".~df"), Form("Old" + name));
      // Another form with the same backup name: whichever comes later in the list owns it.
      if (i % 4 == 1) fwtest::writeFile(dir / (name + ".DFM"), Form("Upper" + name));
    }
}
FW_GCC12_BUG105329_END

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[fs::relative(e.path(), root).generic_string()] = fwtest::readFile(e.path());
  return files;
}

// Also with each file and folder flushed instead of the file system once per batch.
TEST(BatchRun, SeveralJobsGiveTheSameFilesCountsAndReportAsOne) {
  fwtest::TempDir t;
  TCharactersList rules = Defaults();
  std::map<std::string, std::string> snapshots[3];
  std::vector<std::string> reports[3];
  BatchCounts counts[3];
  for (int run = 0; run < 3; ++run) {
    const fs::path root = t.path() / ("run" + std::to_string(run));
    MakeTree(root);
    std::vector<std::string> files;
    std::vector<TUnlistedFolder> unlisted;
    FindFormFiles(root.generic_string() + "/", "*.*", true, files, unlisted);
    EXPECT_TRUE(unlisted.empty());
    BatchOptions options;
    options.jobs = run == 0 ? 1 : 8;
    options.flushFileSystems = run != 2;
    BatchCallbacks cb;
    cb.fileDone = [&](int k, const BatchFileResult& r) {
      reports[run].push_back(fs::relative(files[static_cast<size_t>(k)], root).generic_string() + ":" +
                             (r.ok ? "ok" : "error"));
    };
    int lastDone = 0;
    cb.progress = [&](int done, int total) {
      EXPECT_GT(done, lastDone);
      EXPECT_EQ(total, static_cast<int>(files.size()));
      lastDone = done;
    };
    counts[run] = RunBatch(files, rules, options, cb);
    EXPECT_EQ(lastDone, static_cast<int>(files.size()));
    snapshots[run] = Snapshot(root);
  }
  for (int run = 1; run < 3; ++run) {
    EXPECT_EQ(snapshots[0], snapshots[run]);
    EXPECT_EQ(reports[0], reports[run]);
    EXPECT_EQ(FormatSummary(kSummaryTemplate, counts[0]), FormatSummary(kSummaryTemplate, counts[run]));
  }
  EXPECT_GT(counts[0].errors(), 0);
  EXPECT_GT(counts[0].converted, 0);
}

TEST(BatchRun, DryRunWritesNothingAndTellsWhatWouldChange) {
  fwtest::TempDir t;
  const std::string changes = t.write("A.dfm", Form("A"));
  const std::string same =
      t.write("B.dfm", streaming::TextToResource("object B: TB\r\n  Tag = 1\r\nend\r\n"));
  const auto before = Snapshot(t.path());
  TCharactersList rules = Defaults();
  BatchOptions options;
  options.dryRun = true;
  options.keepPreview = true;
  options.jobs = 2;
  std::vector<bool> changed;
  BatchCallbacks cb;
  cb.fileDone = [&](int, const BatchFileResult& r) {
    changed.push_back(r.changed);
    ASSERT_TRUE(r.preview.has_value());
  };
  const BatchCounts counts = RunBatch({changes, same}, rules, options, cb);
  EXPECT_EQ(changed, (std::vector<bool>{true, false}));
  EXPECT_EQ(counts.handled, 2);
  EXPECT_EQ(Snapshot(t.path()), before);
}

FW_GCC12_BUG105329_BEGIN
TEST(BatchRun, ManyFilesStayWithinALowLimitOfOpenFiles) {
  fwtest::TempDir t;
  std::vector<std::string> files;
  for (int i = 0; i < 300; ++i) files.push_back(t.write("F" + std::to_string(i) + ".dfm", Form("F")));
  TCharactersList rules = Defaults();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit low = old;
  low.rlim_cur = 48;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  BatchOptions options;
  options.jobs = 4;
  const BatchCounts counts = RunBatch(files, rules, options);
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(counts.handled, 300);
  EXPECT_EQ(fwtest::readFile(t.file("F299.~df")), Form("F"));
}
FW_GCC12_BUG105329_END

FW_GCC12_BUG105329_BEGIN
TEST(BatchRun, AFailingReportEndsTheRunAfterTheWorkersFinish) {
  fwtest::TempDir t;
  std::vector<std::string> files;
  for (int i = 0; i < 20; ++i) files.push_back(t.write("F" + std::to_string(i) + ".dfm", Form("F")));
  TCharactersList rules = Defaults();
  BatchOptions options;
  options.jobs = 4;
  BatchCallbacks cb;
  cb.fileDone = [](int, const BatchFileResult&) { throw std::runtime_error("report failed"); };
  EXPECT_THROW_MSG(RunBatch(files, rules, options, cb), std::runtime_error, "report failed");
  // No temporary file is left behind.
  for (const auto& e : fs::directory_iterator(t.path())) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}
FW_GCC12_BUG105329_END

TEST(BatchRun, AFileNamedTwiceIsKeptOnce) {
  fwtest::TempDir t;
  const std::string a = t.write("d/A.dfm", "");
  const std::string b = t.write("d/B.dfm", "");
  fs::create_symlink(a, t.path() / "d" / "L.dfm");
  EXPECT_EQ(
      UniqueFiles({a, b, t.file("d/../d/A.dfm"), t.file("d/L.dfm"), t.file("missing"), t.file("missing")}),
      (std::vector<std::string>{a, b, t.file("missing")}));
}

}  // namespace

namespace {

// A file that is, through a link, another file's backup is read only after that backup is
// made, as one file after the other would: its own backup then holds the other's old form.
TEST(BatchRun, ALinkToAnotherFilesBackupSeesThatBackupMade) {
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    fwtest::TempDir t;
    const std::string main = t.write("Main.dfm", Form("Main"));
    t.write("Main.~df", Form("Old"));
    fs::create_symlink(t.path() / "Main.~df", t.path() / "Link.dfm");
    TCharactersList rules = Defaults();
    BatchOptions options;
    options.jobs = jobs;
    const BatchCounts counts = RunBatch({main, t.file("Link.dfm")}, rules, options);
    EXPECT_EQ(counts.handled, 2);
    EXPECT_EQ(fwtest::readFile(t.file("Link.~df")), Form("Main"));
  }
}

}  // namespace

namespace {

// Staging files of a run that was killed are removed by the next run in the folders it
// visits, and only those: a run still at work keeps its own, and no other file is touched.
TEST(BatchRun, ARunRemovesTheStagingFilesKilledRunsLeftInItsFolders) {
  const pid_t ended = [] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
  }();
  const std::string killed = ".A.dfm.fw-" + std::to_string(ended) + "-3.tmp";
  const std::string running = ".B.dfm.fw-" + std::to_string(::getpid()) + "-9.tmp";
  for (const bool dryRun : {true, false})
    for (const int jobs : {1, 4}) {
      SCOPED_TRACE(std::to_string(jobs) + (dryRun ? " dry run" : ""));
      fwtest::TempDir t;
      const std::vector<std::string> files = {t.write("A.dfm", Form("A")), t.write("sub/B.dfm", Form("B"))};
      for (const std::string folder : {"", "sub/", "unvisited/"}) {
        t.write(folder + killed, "half a form");
        t.write(folder + running, "being written");
        t.write(folder + "notes.tmp", "mine");
        t.write(folder + ".A.dfm.fw-x-1.tmp", "not a staging name");
      }
      TCharactersList rules = Defaults();
      BatchOptions options;
      options.jobs = jobs;
      options.dryRun = dryRun;
      EXPECT_EQ(RunBatch(files, rules, options).handled, 2);
      for (const std::string folder : {"", "sub/", "unvisited/"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(fs::exists(t.file(folder + killed)), dryRun || folder == "unvisited/");
        EXPECT_TRUE(fs::exists(t.file(folder + running)));
        EXPECT_EQ(fwtest::readFile(t.file(folder + "notes.tmp")), "mine");
        EXPECT_TRUE(fs::exists(t.file(folder + ".A.dfm.fw-x-1.tmp")));
      }
    }
}

}  // namespace

namespace {

// Where the system refuses worker threads (a limit of processes), the run goes on with
// those it made, or on the calling thread alone, and gives what one job gives.
TEST(BatchRun, ThreadsTheSystemRefusesLeaveTheRunToThoseItMade) {
  fwtest::TempDir t;
  TCharactersList rules = Defaults();
  const fs::path reference = t.path() / "reference";
  MakeTree(reference);
  std::vector<std::string> files;
  std::vector<TUnlistedFolder> unlisted;
  FindFormFiles(reference.generic_string() + "/", "*.*", true, files, unlisted);
  ASSERT_TRUE(unlisted.empty());
  const BatchCounts expected = RunBatch(files, rules, {});
  // With one job the commit thread is the first thread the run asks for.
  for (const auto& [jobs, failFrom] : {std::pair{8, 0}, {8, 1}, {8, 3}, {1, 0}}) {
    SCOPED_TRACE(failFrom);
    const fs::path root = t.path() / ("fail" + std::to_string(jobs) + "-" + std::to_string(failFrom));
    MakeTree(root);
    files.clear();
    FindFormFiles(root.generic_string() + "/", "*.*", true, files, unlisted);
    BatchOptions options;
    options.jobs = jobs;
    options.failThreadsFrom = failFrom;
    const BatchCounts counts = RunBatch(files, rules, options);
    EXPECT_EQ(FormatSummary(kSummaryTemplate, counts), FormatSummary(kSummaryTemplate, expected));
    EXPECT_EQ(Snapshot(root), Snapshot(reference));
  }
}

// A form whose staged content goes missing before its batch is put in place fails in that
// batch's commit: it keeps its old bytes and gets its backup (the same old bytes), the run
// counts it once, and every other form, of that batch and of the batches after it, is
// converted; with one job and with several, whose batches are put in place behind them.
FW_GCC12_BUG105329_BEGIN
TEST(BatchRun, AFormFailingInItsBatchsCommitFailsAloneAndLaterBatchesGoOn) {
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    fwtest::TempDir t;
    std::vector<std::string> files;
    for (int i = 0; i < 300; ++i)
      files.push_back(t.write("d" + std::to_string(i / 150) + "/F" + std::to_string(i) + ".dfm", Form("F")));
    // As the k-th form is read, the staged content of the one before it goes: before its
    // batch is put in place (the first two: one batch with their successors), or perhaps after.
    std::map<std::string, std::string> before;  // form read -> form whose staged file goes
    for (const int k : {10, 160, 230})
      before[files[static_cast<size_t>(k)]] = files[static_cast<size_t>(k - 1)];
    std::set<std::string> removed;
    BatchOptions options;
    options.jobs = jobs;
    std::mutex mutex;
    options.beforeRead = [&](const std::string& name) {
      auto it = before.find(name);
      if (it == before.end()) return;
      const fs::path victim(it->second);
      const std::string mark = "." + victim.filename().string() + ".fw-";
      for (const auto& e : fs::directory_iterator(victim.parent_path()))
        if (e.path().filename().string().rfind(mark, 0) == 0 && fs::remove(e.path())) {
          std::lock_guard<std::mutex> lock(mutex);
          removed.insert(it->second);
        }
    };
    std::map<std::string, std::string> errors;
    BatchCallbacks cb;
    cb.fileDone = [&](int k, const BatchFileResult& r) {
      if (!r.ok) errors[files[static_cast<size_t>(k)]] = r.error;
    };
    const BatchCounts counts = RunBatch(files, Defaults(), options, cb);
    EXPECT_TRUE(removed.count(files[9]));
    EXPECT_TRUE(removed.count(files[159]));
    EXPECT_EQ(counts.errors(), static_cast<int>(removed.size()));
    EXPECT_EQ(counts.handled, 300 - static_cast<int>(removed.size()));
    const std::string converted = fwtest::readFile(files[0]);
    EXPECT_NE(converted, Form("F"));
    for (const auto& f : files) {
      SCOPED_TRACE(f);
      EXPECT_EQ(fwtest::readFile(BackupFileName(f)), Form("F"));
      if (removed.count(f)) {
        EXPECT_EQ(errors[f], "Cannot create file \"" + f + "\". No such file or directory");
        EXPECT_EQ(fwtest::readFile(f), Form("F"));
      } else {
        EXPECT_FALSE(errors.count(f)) << errors[f];
        EXPECT_EQ(fwtest::readFile(f), converted);
      }
    }
    // Nothing staged is left behind.
    for (const auto& e : fs::recursive_directory_iterator(t.path()))
      EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
  }
}
FW_GCC12_BUG105329_END

TEST(BatchRun, FormsShareTheMemoryBudgetByTheirSize) {
  TMemoryBudget budget(100 * kMemoryPerFormByte);
  auto a = budget.Reserve(60);
  EXPECT_EQ(budget.Used(), 60 * kMemoryPerFormByte);
  // 50 more do not fit beside 60: the second waits until the first is given back.
  std::atomic<bool> got{false};
  std::thread second([&] {
    auto b = budget.Reserve(50);
    got = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(got);
  a.reset();
  second.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(budget.Used(), 0u);
  // A form larger than the whole budget takes all of it, alone.
  auto big = budget.Reserve(1000);
  EXPECT_EQ(budget.Used(), 100 * kMemoryPerFormByte);
}

// Forms larger than the whole budget are converted one at a time, and the run ends.
FW_GCC12_BUG105329_BEGIN
TEST(BatchRun, ATinyMemoryBudgetConvertsOneFormAtATime) {
  fwtest::TempDir t;
  std::vector<std::string> files;
  for (int i = 0; i < 24; ++i) files.push_back(t.write("F" + std::to_string(i) + ".dfm", Form("F")));
  TCharactersList rules = Defaults();
  BatchOptions options;
  options.jobs = 8;
  options.memoryBudget = 1;
  EXPECT_EQ(RunBatch(files, rules, options).handled, 24);
  EXPECT_EQ(fwtest::readFile(t.file("F23.~df")), Form("F"));
  EXPECT_NE(fwtest::readFile(t.file("F23.dfm")), Form("F"));
}
FW_GCC12_BUG105329_END

// A form that another run holds (its lock taken through another open file) is waited for,
// the run says so, and converts it once it is free: the backup holds the bytes the form
// had when the other run let it go.
FW_GCC12_BUG105329_BEGIN
TEST(BatchRun, AFormAnotherRunHoldsIsWaitedFor) {
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    fwtest::TempDir t;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) files.push_back(t.write("F" + std::to_string(i) + ".dfm", Form("F")));
    const int held = ::open(files[3].c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<int> waitedFor{-1};
    BatchCallbacks cb;
    cb.waitingForOtherRun = [&](int index) { waitedFor = index; };
    TCharactersList rules = Defaults();
    BatchOptions options;
    options.jobs = jobs;
    BatchCounts counts;
    std::thread run([&] { counts = RunBatch(files, rules, options, cb); });
    for (int i = 0; i < 500 && waitedFor < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(waitedFor, 3);
    // The forms before it are put in place while the run waits: it holds none of them.
    for (int i = 0; i < 500 && !fs::exists(t.file("F2.~df")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(fs::exists(t.file("F2.~df")));
    EXPECT_FALSE(fs::exists(t.file("F3.~df")));
    ::close(held);
    run.join();
    EXPECT_EQ(counts.handled, 6);
    EXPECT_EQ(fwtest::readFile(t.file("F3.~df")), Form("F"));
    EXPECT_EQ(fwtest::readFile(t.file("F3.dfm")), fwtest::readFile(t.file("F0.dfm")));
  }
}
FW_GCC12_BUG105329_END

// A form whose lock another run keeps past the run's time limit fails, naming the reason, and
// is left as it was; the others are converted, with or without a limit of zero.
TEST(BatchRun, AFormHeldLongerThanTheLockTimeoutFails) {
  for (const auto& [timeout, shown] : {std::pair<double, const char*>{0.0, "0"}, {0.2, "0.2"}}) {
    SCOPED_TRACE(shown);
    fwtest::TempDir t;
    const std::vector<std::string> files = {t.write("A.dfm", Form("A")), t.write("B.dfm", Form("B"))};
    const int held = ::open(files[0].c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<BatchFileResult> results;
    int waited = 0;
    BatchCallbacks cb;
    cb.fileDone = [&](int, const BatchFileResult& r) { results.push_back(r); };
    cb.waitingForOtherRun = [&](int) { ++waited; };
    BatchOptions options;
    options.lockTimeout = timeout;
    const auto start = std::chrono::steady_clock::now();
    const BatchCounts counts = RunBatch(files, Defaults(), options, cb);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(held);
    EXPECT_GE(took, timeout);
    EXPECT_EQ(waited, 1);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(results[0].error, "Cannot open file \"" + files[0] +
                                    "\". Another run held its lock for longer than " + shown + " seconds");
    EXPECT_TRUE(results[1].ok);
    EXPECT_EQ(counts.errors(), 1);
    EXPECT_EQ(fwtest::readFile(files[0]), Form("A"));
    EXPECT_FALSE(fs::exists(t.file("A.~df")));
  }
}

// A run over `file` while another holder has it locked: `meanwhile` is what that holder does,
// once the run waits for it, before it lets the file go.
struct RunPastAHolder {
  BatchCounts counts;
  std::vector<BatchFileResult> results;
  RunPastAHolder(const std::string& file, const std::function<void()>& meanwhile) {
    const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(held, 0);
    EXPECT_EQ(::flock(held, LOCK_EX), 0);
    std::atomic<bool> waiting{false};
    BatchCallbacks cb;
    cb.waitingForOtherRun = [&](int) { waiting = true; };
    cb.fileDone = [&](int, const BatchFileResult& r) { results.push_back(r); };
    TCharactersList rules = Defaults();
    std::thread run([&] { counts = RunBatch({file}, rules, {}, cb); });
    for (int i = 0; i < 500 && !waiting; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(waiting);
    meanwhile();
    ::close(held);
    run.join();
  }
};

// The run a form was waited for stopped after it had put its backup in place (a second
// name of the old form) but before the new form: what the waiting run knew of the file's
// names is out of date, and it must take them again, not call the backup the form itself.
TEST(BatchRun, ABackupLinkedWhileWaitingIsTheOldFormsOtherName) {
  fwtest::TempDir t;
  const std::string file = t.write("A.dfm", Form("A"));
  const RunPastAHolder run(file, [&] { ASSERT_EQ(::link(file.c_str(), t.file("A.~df").c_str()), 0); });
  ASSERT_EQ(run.results.size(), 1u);
  EXPECT_TRUE(run.results[0].ok) << run.results[0].error;
  EXPECT_EQ(fwtest::readFile(t.file("A.~df")), Form("A"));
  EXPECT_NE(fwtest::readFile(file), Form("A"));
}

// A form that another run replaced while this one waited for it is read anew: the new
// file at the name is the form, and it is the one converted and backed up.
TEST(BatchRun, AFormReplacedWhileWaitingIsReadAnew) {
  fwtest::TempDir t;
  const std::string file = t.write("A.dfm", Form("A"));
  // The other run puts its new form in place, then lets the old file go.
  const RunPastAHolder run(file, [&] {
    t.write("new.tmp", Form("B"));
    fs::rename(t.path() / "new.tmp", file);
  });
  EXPECT_EQ(run.counts.handled, 1);
  EXPECT_EQ(fwtest::readFile(t.file("A.~df")), Form("B"));
}

}  // namespace

namespace {

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

}  // namespace

// A user's tree with Main.dfm -> (their own form); when the form is read (after its lock and
// the check of its name), the link is pointed at a file of another owner in a folder only
// that owner may enter. The run converts the file it read, in the folder it read it from,
// and nothing else: the other file keeps its bytes, owner and mode, no backup of it appears
// in the tree, and the swapped link stays a link. As root the tree belongs to another user,
// so the owner the new form gets is tested too.
TEST(BatchRun, ALinkSwappedAsTheFormIsReadCannotRedirectTheWrite) {
  const bool root = ::geteuid() == 0;
  const uid_t user = 65534;  // the tree's owner when the test runs as root
  struct Case {
    const char* linkTarget;  // relative to the tree, or absolute when it starts with "/"
    bool backup;
  } cases[] = {{"big.real", false}, {"big.real", true}, {"real/big.real", true}, {"/", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.linkTarget) + (c.backup ? " with a backup" : ""));
    fwtest::TempDir t;
    const std::string tree = t.file("tree"), secret = t.file("secret");
    fs::create_directories(tree + "/real");
    fs::create_directories(secret);
    const std::string form = Form("Main");
    const std::string target = std::string(c.linkTarget) == "/" ? tree + "/real/big.real" : c.linkTarget;
    const std::string real = target.front() == '/' ? target : tree + "/" + target;
    fwtest::writeFile(real, form);
    const std::string victim = secret + "/victim";
    const std::string victimBytes = Form("Victim");
    fwtest::writeFile(victim, victimBytes);
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
    fs::create_symlink(target, tree + "/Main.dfm");
    if (root) {
      for (const auto& e : fs::recursive_directory_iterator(tree)) {
        ASSERT_EQ(::lchown(e.path().c_str(), user, user), 0);
      }
      ASSERT_EQ(::lchown(tree.c_str(), user, user), 0);
    }
    const struct stat victimBefore = StatOf(victim);

    BatchOptions options;
    options.backup = c.backup;
    int swaps = 0;
    options.beforeRead = [&](const std::string&) {
      // Atomically, as a user would: a new link renamed over the old one.
      fs::create_symlink(victim, tree + "/swap");
      fs::rename(tree + "/swap", tree + "/Main.dfm");
      ++swaps;
    };
    const TCharactersList rules = Defaults();
    const BatchCounts counts = RunBatch(std::vector<std::string>{tree + "/Main.dfm"}, rules, options);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(counts.errors(), 0);
    EXPECT_EQ(fwtest::readFile(victim), victimBytes);
    const struct stat victimAfter = StatOf(victim);
    EXPECT_EQ(victimAfter.st_ino, victimBefore.st_ino);
    EXPECT_EQ(victimAfter.st_uid, victimBefore.st_uid);
    EXPECT_EQ(victimAfter.st_mode, victimBefore.st_mode);
    EXPECT_EQ(victimAfter.st_nlink, 1u);
    // The file that was read is the one converted, and keeps its owner.
    EXPECT_NE(fwtest::readFile(real), form);
    EXPECT_EQ(streaming::ResourceToText(fwtest::readFile(real)).find("Flat"), std::string::npos);
    if (root) {
      EXPECT_EQ(StatOf(real).st_uid, user);
    }
    EXPECT_TRUE(S_ISLNK(StatOf(tree + "/Main.dfm").st_mode));
    if (c.backup) {
      // The backup holds the bytes that were read, not the other file's.
      EXPECT_EQ(fwtest::readFile(tree + "/Main.~df"), form);
      EXPECT_NE(StatOf(tree + "/Main.~df").st_ino, victimBefore.st_ino);
    }
  }
}

// A tree of more folders than the process may keep open beside its forms: the search keeps
// a share of them open and the rest by path, and every form is converted, with backups, by
// one job and by several.
TEST(BatchRun, MoreFoldersThanOpenFilesAreAllConverted) {
  fwtest::TempDir t;
  for (int i = 0; i < 60; ++i) t.write("tree/d" + std::to_string(i) + "/F.dfm", Form("F"));
  for (const int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const struct rlimit low { 64, 64 };
      if (::setrlimit(RLIMIT_NOFILE, &low) != 0) ::_exit(100);
      const TFormList list = FindFormList({{t.file("tree/"), "*.dfm"}}, true);
      if (list.forms.size() != 60 || !list.unlisted.empty()) ::_exit(101);
      BatchOptions options;
      options.jobs = jobs;
      const BatchCounts counts = RunBatch(list, Defaults(), options);
      ::_exit(counts.errors() == 0 && counts.changed == 60 ? 0 : 102);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int i = 0; i < 60; ++i) {
      const std::string dir = t.file("tree/d" + std::to_string(i));
      EXPECT_EQ(fwtest::readFile(dir + "/F.~df"), Form("F")) << dir;
      fwtest::writeFile(dir + "/F.dfm", Form("F"));
      fs::remove(dir + "/F.~df");
    }
  }
}
