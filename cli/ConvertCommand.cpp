#include "cli/ConvertCommand.h"

#include <chrono>
#include <map>
#include <cstdio>
#include <mutex>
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

// The rules every form gets when the command line names them (rule options, or --config);
// false when each form's rules come from the project rules files found for it. The window's
// settings file and the four rules of its first start are never used here: a job that forgot
// its rules must not run on whatever the user running it has.
bool LoadRules(const ConvertCommandOptions& options, TCharactersList& rules) {
  if (!options.rules.empty()) {
    BuildRules(options.rules, rules);
    return true;
  }
  if (!options.config.empty()) {
    AppendRulesFromFile(options.config, rules, true);
    return true;
  }
  return false;
}

constexpr const char* kNoRules =
    "no rules: name them with --rules FILE (a formwright.rules file), --config FILE (a settings file such "
    "as the window's Convert.cfg), --delete, --replace or --rules-from, or put a formwright.rules file in "
    "the forms' folder or a folder above it (see docs/rules.md)";

// One run of the batch: files (positions in the whole list) that share their rules.
struct RuleGroup {
  std::vector<std::string> rulesFiles;
  std::vector<int> files;
};

void AddCounts(BatchCounts& sum, const BatchCounts& c) {
  sum.found += c.found;
  sum.handled += c.handled;
  sum.converted += c.converted;
  sum.changed += c.changed;
  sum.leftAlone += c.leftAlone;
  sum.binaryForms += c.binaryForms;
  sum.textForms += c.textForms;
  sum.unlistedFolders += c.unlistedFolders;
}

std::string Summary(const ConvertCommandOptions& options, const BatchCounts& counts) {
  const std::string kinds = "\n Binary forms: " + std::to_string(counts.binaryForms) +
                            ", text forms: " + std::to_string(counts.textForms);
  if (options.dryRun || options.check)
    return "Would convert: " + std::to_string(counts.changed) + "\n Unchanged files: " +
           std::to_string(counts.unchanged()) + "\n Error files: " + std::to_string(counts.errors()) + kinds;
  return ForTerminal(FormatSummary(kSummaryTemplate, counts)) + "\n Unchanged files: " +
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
  if (!options.config.empty() && !options.rules.empty())
    return usage("--config and rules given on the command line exclude each other");

  TCharactersList rules;
  bool sameRules = false;
  try {
    sameRules = LoadRules(options, rules);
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

  // Without rules on the command line, each form gets the rules files found for its folder.
  std::vector<RuleGroup> groups;
  TRulesFinder finder;
  if (sameRules) {
    groups.push_back({{}, {}});
    for (size_t i = 0; i < files.size(); ++i) groups.back().files.push_back(static_cast<int>(i));
  } else {
    std::map<std::vector<std::string>, size_t> byRules;
    std::vector<int> without;
    try {
      for (size_t i = 0; i < files.size(); ++i) {
        std::vector<std::string> rulesFiles = finder.For(rtl::ExtractFilePath(files[i]));
        if (rulesFiles.empty()) {
          without.push_back(static_cast<int>(i));
          continue;
        }
        auto [it, added] = byRules.emplace(rulesFiles, groups.size());
        if (added) groups.push_back({std::move(rulesFiles), {}});
        groups[it->second].files.push_back(static_cast<int>(i));
      }
    } catch (const std::exception& e) {
      err << OneLine(e.what()) << "\n";
      return kExitUsage;
    }
    // With no form found, the rules are those the targets' folders would give.
    bool anyForFolders = false;
    if (files.empty()) {
      try {
        std::vector<std::string> folders;
        for (const std::string& target : options.targets)
          folders.push_back(rtl::DirectoryExists(target) ? target : rtl::ExtractFilePath(target));
        if (folders.empty()) folders.push_back(".");
        for (const std::string& folder : folders) anyForFolders = anyForFolders || !finder.For(folder).empty();
      } catch (const std::exception& e) {
        err << OneLine(e.what()) << "\n";
        return kExitUsage;
      }
    }
    if (!without.empty() || (files.empty() && !anyForFolders)) {
      std::string which;
      if (!without.empty()) {
        which = " (none found for " + ShownName(files[static_cast<size_t>(without.front())]);
        if (without.size() > 1) which += " and " + std::to_string(without.size() - 1) + " other forms";
        which += ")";
      }
      return usage(kNoRules + which);
    }
  }

  BatchOptions batch;
  batch.backup = !options.noBackup;
  batch.dryRun = options.dryRun || options.check;
  batch.keepPreview = options.diff;
  batch.rewriteUnchanged = options.rewriteUnchanged;
  batch.sync = !options.noSync;
  batch.jobs = JobsFor(options.jobs);

  const char separator = options.nulSeparated ? '\0' : '\n';
  const bool listChanged = options.dryRun || options.check || options.verbose;
  ProgressLine progress(err, progressToTerminal && !options.quiet);
  BatchCallbacks callbacks;
  callbacks.progress = [&](int done, int total) { progress.show(done, total); };
  // Told on the workers' threads.
  std::mutex messages;
  callbacks.waitingForOtherRun = [&](int index) {
    std::lock_guard<std::mutex> lock(messages);
    err << files[static_cast<size_t>(index)] << ": another run is converting it; waiting for it\n" << std::flush;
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
      if (r.preview) out << UnifiedDiff(r.preview->before, r.preview->after, ShownName(file), ShownName(file));
      out << std::flush;
    }
  };
  BatchCounts counts;
  if (groups.size() == 1 && sameRules) {
    counts = RunBatch(files, rules, batch, callbacks);
  } else {
    for (const RuleGroup& group : groups) {
      TCharactersList groupRules;
      for (const std::string& file : group.rulesFiles) finder.AppendRules(file, groupRules);
      std::vector<std::string> groupFiles;
      for (int i : group.files) groupFiles.push_back(files[static_cast<size_t>(i)]);
      BatchCallbacks mapped = callbacks;
      mapped.fileDone = [&](int index, const BatchFileResult& r) {
        callbacks.fileDone(group.files[static_cast<size_t>(index)], r);
      };
      mapped.waitingForOtherRun = [&](int index) { callbacks.waitingForOtherRun(group.files[static_cast<size_t>(index)]); };
      if (callbacks.fileStarting)
        mapped.fileStarting = [&](int index) { callbacks.fileStarting(group.files[static_cast<size_t>(index)]); };
      AddCounts(counts, RunBatch(groupFiles, groupRules, batch, mapped));
    }
  }
  counts.unlistedFolders = static_cast<int>(unlisted.size());
  progress.clear();
  // The check's standard output is the bare list; its summary goes with the messages.
  if (!options.quiet) (options.check ? err : out) << Summary(options, counts) << "\n";
  if (options.check) return counts.errors() > 0 ? kExitCheckIncomplete : counts.changed > 0 ? kExitFailure : kExitOk;
  return counts.errors() > 0 ? kExitFailure : kExitOk;
}

}  // namespace cli
