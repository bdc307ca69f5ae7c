#include "cli/ConvertCommand.h"

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>

#include "cli/ConvertReport.h"
#include "cli/FormFile.h"
#include "cli/RuleSource.h"
#include "cli/Targets.h"
#include "convert/BatchRun.h"
#include "convert/FindFiles.h"
#include "convert/Settings.h"
#include "convert/TextDiff.h"
#include "convert/TextForms.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StagedFile.h"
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
    return "Would convert: " + std::to_string(counts.changed) +
           "\n Unchanged files: " + std::to_string(counts.unchanged()) +
           "\n Error files: " + std::to_string(counts.errors()) + kinds;
  // "Convert files" counts every form the rules went over; say how many of them changed.
  return ForTerminal(FormatSummary(kSummaryTemplate, counts)) +
         "\n Changed files: " + std::to_string(counts.changed) +
         "\n Unchanged files: " + std::to_string(counts.unchanged()) +
         (options.rewriteUnchanged ? " (rewritten)" : " (left alone)") + kinds;
}

// The names of --files-from, forms only: a list of staged files also names units and files
// since deleted.
bool ReadFilesFrom(const ConvertCommandOptions& options, std::vector<std::string>& files, std::ostream& err) {
  std::string bytes;
  if (options.filesFrom == "-") {
    if (rtl::fs::ReadStandardInput(bytes) != 0) {
      err << "formwright-cli convert: standard input: cannot read the list of files\n";
      return false;
    }
  } else if (rtl::DirectoryExists(options.filesFrom) || !rtl::ReadFileBytes(options.filesFrom, bytes)) {
    err << "formwright-cli convert: " << ShownName(options.filesFrom) << ": cannot read the list of files\n";
    return false;
  }
  const char separator = options.nulSeparated ? '\0' : '\n';
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != separator) continue;
    std::string name = bytes.substr(start, i - start);
    if (!options.nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
    start = i + 1;
    // The forms of both designers, as a folder stands for them; anything else is passed over.
    const std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    if (!rtl::SameAsciiText(ext, ".dfm") && !rtl::SameAsciiText(ext, ".lfm")) continue;
    rtl::TFileInfo info;
    if (rtl::fs::Stat(name, info) != 0 || !info.IsRegular()) continue;
    names.push_back(std::move(name));
  }
  files = UniqueFiles(names);
  return true;
}

const char* KindName(TFormKind kind) {
  return kind == TFormKind::Binary ? "\"binary\"" : kind == TFormKind::Text ? "\"text\"" : "null";
}

}  // namespace

int RunConvert(const ConvertCommandOptions& options, std::ostream& out, std::ostream& err,
               bool progressToTerminal) {
  const auto usage = [&](const std::string& message) {
    err << "formwright-cli convert: " << message << "\n";
    return kExitUsage;
  };
  if (options.diff && !options.dryRun && !options.check) return usage("--diff needs --dry-run or --check");
  if (options.json && options.diff) return usage("--format json holds no diff; leave out --diff");
  if (options.jobs < 0) return usage("-j needs a number of jobs of 0 (one per core) or more");
  if (options.lockTimeout < 0 && options.lockTimeout != -1)
    return usage("--lock-timeout needs a number of seconds of 0 or more");
  if (!options.config.empty() && !options.rules.empty())
    return usage("--config and rules given on the command line exclude each other");
  if (options.filesFromGiven && !options.targets.empty())
    return usage("--files-from names the forms; give no DIR_OR_MASK with it");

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
  TTargetFiles found;
  if (options.filesFromGiven) {
    if (!ReadFilesFrom(options, found.files, err)) return kExitUsage;
  } else {
    found = CollectTargetFiles(options.targets, options.subdirs);
    if (!ReportTargetFiles(found, err)) return kExitUsage;
  }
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
    // With no form found, the rules are those the targets' folders would give; an empty
    // list of files names no folder and needs none.
    bool anyForFolders = options.filesFromGiven;
    if (files.empty() && !anyForFolders) {
      try {
        std::vector<std::string> folders;
        for (const std::string& target : options.targets)
          folders.push_back(rtl::DirectoryExists(target) ? target : rtl::ExtractFilePath(target));
        if (folders.empty()) folders.push_back(".");
        for (const std::string& folder : folders)
          anyForFolders = anyForFolders || !finder.For(folder).empty();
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
  // Each group's rules, and the group of each file.
  std::vector<TCharactersList> groupRules(groups.size());
  std::vector<size_t> groupOf(files.size(), 0);
  for (size_t g = 0; g < groups.size(); ++g) {
    if (sameRules)
      for (int i = 0; i < rules.Count(); ++i)
        groupRules[g].Add(std::make_unique<TCharacterItem>(*rules.Items(i)));
    for (const std::string& file : groups[g].rulesFiles) finder.AppendRules(file, groupRules[g]);
    for (int i : groups[g].files) groupOf[static_cast<size_t>(i)] = g;
  }

  const bool dry = options.dryRun || options.check;
  // What the rules change in each form, told by the batch as it rewrites it (for the check's
  // diagnostics, the JSON report and the units).
  std::vector<std::vector<TRuleChange>> changesOf(files.size());
  BatchOptions batch;
  batch.backup = !options.noBackup;
  batch.dryRun = dry;
  batch.keepPreview = options.diff;
  // A dry run and a check list the forms that would change; a check also names each change
  // (unless quiet), and the reports want them too.
  batch.changedIsEnough = dry && !options.diff;
  batch.describeChanges = options.json || options.units || (options.check && !options.quiet);
  batch.rewriteUnchanged = options.rewriteUnchanged;
  batch.sync = !options.noSync;
  batch.jobs = JobsFor(options.jobs);
  batch.lockTimeout = options.lockTimeout;

  const char separator = options.nulSeparated ? '\0' : '\n';
  const bool listChanged = !options.json && (dry || options.verbose);
  ProgressLine progress(err, progressToTerminal && !options.quiet);
  std::vector<std::string> unitLines;
  bool unitsFailed = false;
  std::string json;
  if (options.json)
    json = std::string("{\"format\": \"formwright-convert\", \"version\": 1, \"mode\": \"") +
           (options.check    ? "check"
            : options.dryRun ? "dry-run"
                             : "run") +
           "\",\n \"files\": [";
  bool firstJson = true;

  // A converted form's class changes go into its unit's field declarations.
  const auto carryIntoUnit = [&](size_t i, std::vector<TUnitChange>& done) {
    std::vector<TUnitChange> wanted = ClassChanges(changesOf[i]);
    if (wanted.empty()) return;
    const std::string unit = UnitOf(files[i]);
    if (unit.empty()) {
      err << ShownName(files[i]) << ": no unit beside it (" << ShownName(rtl::ExtractFileName(files[i]))
          << " with .pas) to carry its class changes into\n";
      unitsFailed = true;
      return;
    }
    std::string text;
    if (!rtl::ReadFileBytes(unit, text)) {
      ReportError(err, unit, "cannot read the unit");
      unitsFailed = true;
      return;
    }
    std::vector<TUnitChange> missing;
    const std::string changed = ChangeUnitDeclarations(text, wanted, missing);
    for (const TUnitChange& m : missing) {
      err << ShownName(unit) << ": declares no field \"" << m.object << ": " << m.from
          << ";\" (left as it is)\n";
      unitsFailed = true;
    }
    try {
      if (changed != text && !dry) {
        const std::string name = rtl::ExtractFileName(unit);
        const std::string backup = options.noBackup
                                       ? std::string()
                                       : rtl::ExtractFilePath(unit) + name.substr(0, name.size() - 3) + "~pa";
        rtl::ReplaceFileKeepingBackup(unit, backup, changed);
      }
    } catch (const std::exception& e) {
      ReportError(err, unit, e.what());
      unitsFailed = true;
      return;
    }
    for (TUnitChange& w : wanted) {
      if (std::any_of(missing.begin(), missing.end(),
                      [&](const TUnitChange& m) { return m.object == w.object; }))
        continue;
      w.unit = unit;
      unitLines.push_back(ShownName(unit) + ": " + w.object + ": " + w.from + "; -> " + w.object + ": " +
                          w.to + ";");
      done.push_back(w);
    }
  };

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
    const size_t i = static_cast<size_t>(index);
    const std::string& file = files[i];
    if (r.ok && r.changed) changesOf[i] = r.changes;
    std::vector<TUnitChange> unitChanges;
    if (r.ok && r.changed && options.units) carryIntoUnit(i, unitChanges);
    if (options.json) {
      json += firstJson ? "\n  " : ",\n  ";
      firstJson = false;
      json += "{\"file\": " + JsonString(file) + ", \"kind\": " + KindName(r.kind) + ", \"status\": \"" +
              (!r.ok       ? "failed"
               : r.changed ? "changed"
                           : "unchanged") +
              "\"";
      if (!r.ok) json += ", \"error\": " + JsonString(r.error);
      json += ", \"changes\": [";
      const std::vector<TRuleChange> none;
      const auto& changes = r.ok && r.changed ? changesOf[i] : none;
      for (size_t k = 0; k < changes.size(); ++k) {
        const TRuleChange& c = changes[k];
        json += std::string(k ? ", " : "") + "{\"rule\": " + std::to_string(c.rule) +
                ", \"title\": " + JsonString(c.title) + ", \"object\": " + JsonString(c.objectPath) +
                ", \"property\": " + JsonString(c.property) +
                (c.line > 0 ? ", \"line\": " + std::to_string(c.line) : std::string()) +
                ", \"action\": " + JsonString(c.what) + "}";
      }
      json += "]";
      if (options.units) {
        json += ", \"units\": [";
        for (size_t k = 0; k < unitChanges.size(); ++k) {
          const TUnitChange& u = unitChanges[k];
          json += std::string(k ? ", " : "") + "{\"unit\": " + JsonString(u.unit) +
                  ", \"object\": " + JsonString(u.object) + ", \"from\": " + JsonString(u.from) +
                  ", \"to\": " + JsonString(u.to) + "}";
        }
        json += "]";
      }
      json += "}";
    }
    if (!r.ok) {
      progress.clear();
      ReportError(err, file, r.error);
      return;
    }
    if (r.changed && options.check && !options.quiet && !options.json) {
      progress.clear();
      for (const TRuleChange& c : changesOf[i]) err << OneLine(Diagnostic(ShownName(file), c)) << "\n";
    }
    if (listChanged && r.changed) {
      progress.clear();
      // A list parted by NUL takes any name as it is; a list of lines shows names as the
      // messages do, so that no name makes a line of its own.
      const std::string shown = options.nulSeparated ? file : ShownName(file);
      out << shown << separator;
      // A text form's diff keeps its line breaks, so that patch and git apply take it.
      if (r.preview && !r.preview->beforeText.empty())
        out << UnifiedDiffOfTexts(r.preview->beforeText, r.preview->afterText, ShownName(file),
                                  ShownName(file));
      else if (r.preview)
        out << UnifiedDiff(r.preview->before, r.preview->after, ShownName(file), ShownName(file));
      flushList();
    }
  };
  BatchCounts counts;
  if (groups.size() == 1) {
    // The forms as the search found them, folders open; names from --files-from by their paths.
    counts = found.list.forms.empty() ? RunBatch(files, groupRules.front(), batch, callbacks)
                                      : RunBatch(found.list, groupRules.front(), batch, callbacks);
  } else {
    for (size_t g = 0; g < groups.size(); ++g) {
      const RuleGroup& group = groups[g];
      std::vector<std::string> groupFiles;
      for (int i : group.files) groupFiles.push_back(files[static_cast<size_t>(i)]);
      BatchCallbacks mapped = callbacks;
      mapped.fileDone = [&](int index, const BatchFileResult& r) {
        callbacks.fileDone(group.files[static_cast<size_t>(index)], r);
      };
      mapped.waitingForOtherRun = [&](int index) {
        callbacks.waitingForOtherRun(group.files[static_cast<size_t>(index)]);
      };
      if (callbacks.fileStarting)
        mapped.fileStarting = [&](int index) {
          callbacks.fileStarting(group.files[static_cast<size_t>(index)]);
        };
      AddCounts(counts, RunBatch(groupFiles, groupRules[g], batch, mapped));
    }
  }
  counts.unlistedFolders = static_cast<int>(unlisted.size());
  progress.clear();
  if (options.json) {
    json += "],\n \"unlisted\": [";
    for (size_t k = 0; k < unlisted.size(); ++k)
      json += std::string(k ? ", " : "") + "{\"folder\": " + JsonString(unlisted[k].folder) +
              ", \"reason\": " + JsonString(unlisted[k].reason) + "}";
    json += "],\n \"counts\": {\"found\": " + std::to_string(counts.found) +
            ", \"changed\": " + std::to_string(counts.changed) +
            ", \"unchanged\": " + std::to_string(counts.unchanged()) +
            ", \"failed\": " + std::to_string(counts.errors()) +
            ", \"binary\": " + std::to_string(counts.binaryForms) +
            ", \"text\": " + std::to_string(counts.textForms) + "}}\n";
    out << json << std::flush;
  } else if (!options.quiet) {
    // The check's standard output is the bare list; its summary goes with the messages.
    std::ostream& summary = options.check ? err : out;
    summary << Summary(options, counts) << "\n";
    if (options.units) {
      summary << " Unit declarations " << (dry ? "to change" : "changed") << ": " << unitLines.size() << "\n";
      for (const std::string& line : unitLines) summary << "  " << OneLine(line) << "\n";
    }
  }
  flushList();
  if (lostList) {
    ReportError(err, lostList->Output(), lostList->what());
    return options.check ? kExitCheckIncomplete : kExitFailure;
  }
  const bool failed = counts.errors() > 0 || unitsFailed;
  if (options.check) return failed ? kExitCheckIncomplete : counts.changed > 0 ? kExitFailure : kExitOk;
  return failed ? kExitFailure : kExitOk;
}

}  // namespace cli
