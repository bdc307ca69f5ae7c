#include "cli/ConvertCommand.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>

#include "cli/RuleSource.h"
#include "cli/FormFile.h"
#include "cli/Targets.h"
#include "convert/BatchRun.h"
#include "convert/FindFiles.h"
#include "convert/Settings.h"
#include "convert/TextDiff.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace cli {

namespace {

// The summary's CR LF line breaks become the terminal's.
std::string ForTerminal(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  void show(int done, int total) {
    if (!enabled_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const int rate = seconds > 0 ? static_cast<int>(done / seconds) : 0;
    err_ << "\r\033[K" << done << " of " << total << " files, " << rate << " files/s" << std::flush;
    shown_ = true;
  }
  void clear() {
    if (shown_) err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Where the rules come from: the command line, a settings file named there (checked), or
// the window's settings file (read as the window reads it: no rules there means the four
// default rules).
void LoadRules(const ConvertCommandOptions& options, TCharactersList& rules) {
  if (!options.rules.empty()) {
    BuildRules(options.rules, rules);
    return;
  }
  if (!options.config.empty()) {
    AppendRulesFromFile(options.config, rules, true);
    return;
  }
  const std::string config = DefaultConfigFileName();
  if (rtl::FileExists(config)) ReadConfig(config, rules);
  if (rules.Count() == 0) AppendDefaultRules(rules);
}

std::string Summary(const ConvertCommandOptions& options, const BatchCounts& counts) {
  const std::string kinds = "\n Binary forms: " + std::to_string(counts.binaryForms) +
                            ", text forms: " + std::to_string(counts.textForms);
  if (options.dryRun || options.check)
    return "Would convert: " + std::to_string(counts.changed) + "\n Unchanged files: " +
           std::to_string(counts.unchanged()) + "\n Error files: " + std::to_string(counts.errors()) + kinds;
  // "Convert files" counts every form the rules went over; say how many of them changed.
  return ForTerminal(FormatSummary(kSummaryTemplate, counts)) + "\n Changed files: " +
         std::to_string(counts.changed) + "\n Unchanged files: " +
         std::to_string(counts.unchanged()) + (options.rewriteUnchanged ? " (rewritten)" : " (left alone)") +
         kinds;
}

}  // namespace

int RunConvert(const ConvertCommandOptions& options, std::ostream& out, std::ostream& err,
               bool progressToTerminal) {
  const auto usage = [&](const std::string& message) {
    err << "formwright-cli convert: " << message << "\n";
    return kExitUsage;
  };
  if (options.diff && !options.dryRun) return usage("--diff needs --dry-run");
  if (options.check && options.diff) return usage("--check lists file names only; use --dry-run --diff");
  if (options.jobs < 0) return usage("-j needs a number of jobs of 0 (one per core) or more");
  if (options.lockTimeout < 0 && options.lockTimeout != -1)
    return usage("--lock-timeout needs a number of seconds of 0 or more");
  if (!options.config.empty() && !options.rules.empty())
    return usage("--config and rules given on the command line exclude each other");

  TCharactersList rules;
  try {
    LoadRules(options, rules);
  } catch (const std::exception& e) {
    err << OneLine(e.what()) << "\n";
    return kExitUsage;
  }

  // A target that names nothing is a mistake (a misspelt folder, say) unless the others
  // name files; a folder that could not be listed is a failure of the run.
  const TTargetFiles found = CollectTargetFiles(options.targets, options.subdirs);
  if (!ReportTargetFiles(found, err)) return kExitUsage;
  const std::vector<std::string>& files = found.files;
  const std::vector<TUnlistedFolder>& unlisted = found.unlisted;

  BatchOptions batch;
  batch.backup = !options.noBackup;
  batch.dryRun = options.dryRun || options.check;
  batch.keepPreview = options.diff;
  batch.rewriteUnchanged = options.rewriteUnchanged;
  batch.sync = !options.noSync;
  batch.jobs = JobsFor(options.jobs);
  batch.lockTimeout = options.lockTimeout;

  const char separator = options.nulSeparated ? '\0' : '\n';
  const bool listChanged = options.dryRun || options.check || options.verbose;
  ProgressLine progress(err, progressToTerminal && !options.quiet);
  BatchCallbacks callbacks;
  callbacks.progress = [&](int done, int total) { progress.show(done, total); };
  // Told on the workers' threads.
  std::mutex messages;
  callbacks.waitingForOtherRun = [&](int index) {
    std::lock_guard<std::mutex> lock(messages);
    err << ShownName(files[static_cast<size_t>(index)]) << ": another run is converting it; waiting for it\n"
        << std::flush;
  };
  // The first refused write of the list (a full disk, a closed pipe): the list is lost, and
  // the run says so at its end.
  std::optional<EOutputError> lostList;
  const auto flushList = [&] {
    try {
      FlushStandardOutput(out);
    } catch (const EOutputError& e) {
      if (!lostList) lostList = e;
    }
  };
  callbacks.fileDone = [&](int index, const BatchFileResult& r) {
    const std::string& file = files[static_cast<size_t>(index)];
    if (!r.ok) {
      progress.clear();
      ReportError(err, file, r.error);
      return;
    }
    if (listChanged && r.changed) {
      progress.clear();
      // A list parted by NUL takes any name as it is; a list of lines shows names as the
      // messages do, so that no name makes a line of its own.
      const std::string shown = options.nulSeparated ? file : ShownName(file);
      out << shown << separator;
      // A text form's diff keeps its line breaks, so that patch and git apply take it.
      if (r.preview && !r.preview->beforeText.empty())
        out << UnifiedDiffOfTexts(r.preview->beforeText, r.preview->afterText, ShownName(file), ShownName(file));
      else if (r.preview)
        out << UnifiedDiff(r.preview->before, r.preview->after, ShownName(file), ShownName(file));
      flushList();
    }
  };
  BatchCounts counts = RunBatch(found.list, rules, batch, callbacks);
  counts.unlistedFolders = static_cast<int>(unlisted.size());
  progress.clear();
  // The check's standard output is the bare list; its summary goes with the messages.
  if (!options.quiet) (options.check ? err : out) << Summary(options, counts) << "\n";
  flushList();
  if (lostList) {
    ReportError(err, lostList->Output(), lostList->what());
    return options.check ? kExitCheckIncomplete : kExitFailure;
  }
  if (options.check) return counts.errors() > 0 ? kExitCheckIncomplete : counts.changed > 0 ? kExitFailure : kExitOk;
  return counts.errors() > 0 ? kExitFailure : kExitOk;
}

}  // namespace cli
