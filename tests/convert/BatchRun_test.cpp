#include "convert/BatchRun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "convert/FindFiles.h"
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

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[fs::relative(e.path(), root).generic_string()] = fwtest::readFile(e.path());
  return files;
}

TEST(BatchRun, SeveralJobsGiveTheSameFilesCountsAndReportAsOne) {
  fwtest::TempDir t;
  TCharactersList rules = Defaults();
  std::map<std::string, std::string> snapshots[2];
  std::vector<std::string> reports[2];
  BatchCounts counts[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path root = t.path() / ("run" + std::to_string(run));
    MakeTree(root);
    std::vector<std::string> files;
    std::vector<TUnlistedFolder> unlisted;
    FindFormFiles(root.generic_string() + "/", "*.*", true, files, unlisted);
    EXPECT_TRUE(unlisted.empty());
    BatchOptions options;
    options.jobs = run == 0 ? 1 : 8;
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
  EXPECT_EQ(snapshots[0], snapshots[1]);
  EXPECT_EQ(reports[0], reports[1]);
  EXPECT_EQ(FormatSummary(kSummaryTemplate, counts[0]), FormatSummary(kSummaryTemplate, counts[1]));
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
