#pragma once
// The batch run over a list of files: each file rewritten (or, in a dry run, previewed),
// failures counted, never stopping the run. With several jobs the files are spread over
// threads, but files that share a backup name stay on one thread in list order, and the
// results are handed back in list order, so a run gives the same files, counts and report
// whatever the number of jobs.
// Prepared files are put in place in batches, each batch on a thread of its own behind the
// thread that prepares the next one.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "convert/CharLo.h"
#include "convert/FindFiles.h"
#include "convert/FormFiles.h"
#include "platform/rtl/FileSystem.h"

// The run's summary template; its three "%s" are handled, converted and failed.
extern const char* const kSummaryTemplate;

struct BatchCounts {
  int found = 0;
  int handled = 0;    // files that went through without an error
  int converted = 0;  // of those, the ones for which a rule was ticked (or whose kind was changed)
  int changed = 0;    // of those, the ones whose bytes changed (or, in a dry run, would)
  int unchanged() const { return handled - changed; }
  int leftAlone = 0;   // of those, a kind change's files that were of the target kind already
  int notStarted = 0;  // files of a stopped run that it never started (no error)
  // Found files by the kind of form they hold (failed ones included, when their kind was
  // known before they failed).
  int binaryForms = 0;
  int textForms = 0;
  // Folders of the file search that could not be listed: failures of the run too.
  int unlistedFolders = 0;
  int errors() const { return found - handled - notStarted + unlistedFolders; }
};

// The template with its three "%s" filled by handled, converted and errors().
std::string FormatSummary(const std::string& templ, const BatchCounts& counts);

// Progress position as the k-th file (from 0) starts: (k + 1) * 100 / found.
int ProgressPosition(int k, int found);

// What the run does to each file: apply the rules, or change its kind in place (a form
// already of the target kind is left alone).
using BatchAction = TFormAction;

struct BatchOptions {
  BatchAction action = BatchAction::ApplyRules;
  bool backup = true;
  bool dryRun = false;       // write nothing; report what would change
  bool keepPreview = false;  // dry run: keep the text before and after for each file
  // Dry run: only whether each form would change is wanted (TFormJob::changedIsEnough).
  bool changedIsEnough = false;
  // Each form's changes, rule by rule, in its result (TFormJob::describeChanges).
  bool describeChanges = false;
  // The window rewrites every form; the command line leaves a form whose bytes would not
  // change alone (no write, no backup).
  bool rewriteUnchanged = true;
  int jobs = 1;
  // Off (`--no-sync`): nothing is flushed to disk. Only for trees that may be thrown away:
  // after a power loss (not after a kill) forms and backups may be empty or torn.
  bool sync = true;
  // How a commit batch is made durable: one flush of each file system it touches (syncfs,
  // after the backups are in place and before the forms are), or a flush of each file and
  // each folder. The first measured faster (bench/convert.sh); the second is for tests,
  // and Windows's (where only an administrator may flush a volume).
  bool flushFileSystems = rtl::kFileSystemFlushForEveryUser;
  // The memory the forms being converted at one time may take, in bytes; 0 gives half of
  // the machine's memory. A form takes a share by its size (kMemoryPerFormByte bytes for
  // each of its bytes); a form whose share is more than the whole waits until it is alone.
  std::uint64_t memoryBudget = 0;
  // How long a form waits for another run's lock, in seconds; negative: for ever. A form
  // whose lock is held longer fails.
  double lockTimeout = -1;
  // For tests: the threads from number `failThreadsFrom` on (from 0) cannot be created, as
  // when the system's limit of processes is reached; -1 for none. The workers come first,
  // then the threads that put their batches in place (a one-job run's is number 0).
  int failThreadsFrom = -1;
  // For tests: told the form's path after it is opened, locked and checked, just before
  // its bytes are read.
  std::function<void(const std::string& fileName)> beforeRead;
  // Asked before each file of a run with one job: true stops the run there, after the
  // files before it are done and in place (the window's Stop).
  std::function<bool()> stopRequested;
};

// What a form in conversion is reckoned to take, per byte of the file: its text, the text's
// lines, the rewritten lines and the new form.
constexpr std::uint64_t kMemoryPerFormByte = 16;

struct BatchFileResult {
  bool ok = false;
  bool converted = false;
  bool changed = false;    // the file's bytes changed (in a dry run: would change)
  bool leftAlone = false;  // a kind change: the file is of the target kind already
  TFormKind kind = TFormKind::Neither;
  std::string error;  // why the file failed
  std::optional<FormPreview> preview;
  std::vector<TRuleChange> changes;  // with describeChanges, when the form changes
};

struct BatchCallbacks {
  // Before the file at this position starts; only in a run with one job.
  std::function<void(int index)> fileStarting;
  // Each file's result, in list order, on the calling thread.
  std::function<void(int index, const BatchFileResult& result)> fileDone;
  // Files finished so far, in any order, on the calling thread.
  std::function<void(int done, int total)> progress;
  // A file that another run is converting: this run waits for it (on any thread).
  std::function<void(int index)> waitingForOtherRun;
};

// The memory that the forms a batch converts at one time may take, shared out by file size.
class TMemoryBudget {
 public:
  explicit TMemoryBudget(std::uint64_t total);
  // Waits until a form of `fileSize` bytes (kMemoryPerFormByte for each) fits beside the
  // others; one that needs more than the whole takes the whole, so it waits until it is
  // alone. The share is given back when the last copy of what it gives goes.
  std::shared_ptr<void> Reserve(std::uint64_t fileSize);
  std::uint64_t Used() const;

 private:
  const std::uint64_t total_;
  std::uint64_t used_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable room_;
};

// The forms of a run as the file search found them (FindFiles.h): the stale staging files of
// their folders are removed without listing them again.
BatchCounts RunBatch(const TFormList& forms, const TCharactersList& rules, const BatchOptions& options,
                     const BatchCallbacks& callbacks = {});
BatchCounts RunBatch(const std::vector<std::string>& files, const TCharactersList& rules,
                     const BatchOptions& options, const BatchCallbacks& callbacks = {});

// The list without the later mentions of a file already in it (the same file under
// another name included), in first-mention order.
std::vector<std::string> UniqueFiles(const std::vector<std::string>& files);
