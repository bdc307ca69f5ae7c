#include "cli/ConvertCommand.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <thread>
#include <utility>

#include "cli/RuleSource.h"
#include "cli/FormFile.h"
#include "convert/BatchRun.h"
#include "convert/FindFiles.h"
#include "convert/Settings.h"
#include "convert/TextDiff.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace cli {

namespace {

constexpr const char* kDefaultMask = "*.dfm";

bool HasWildcard(const std::string& mask) {
  return mask.find_first_of("*?") != std::string::npos;
}

// A target names a directory (all "*.dfm" in it) or a folder part and a mask. Returns why
// it found nothing, or an empty text when it found files.
std::string Expand(const std::string& target, bool subdirs, std::vector<std::string>& files) {
  std::string dir, mask;
  if (rtl::DirectoryExists(target)) {
    dir = target.back() == '/' ? target : target + "/";
    mask = kDefaultMask;
  } else {
    SplitDirectoryField(target, dir, mask);
  }
  const size_t before = files.size();
  FindFormFiles(dir, mask, subdirs, files);
  if (files.size() > before) return {};
  if (!dir.empty() && !rtl::DirectoryExists(dir)) return "no such folder";
  if (!HasWildcard(mask)) return "no such file or folder";
  return "no file matches " + mask + (subdirs ? " (subdirectories included)" : "");
}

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
  try {
    LoadRules(options, rules);
  } catch (const std::exception& e) {
    err << e.what() << "\n";
    return kExitUsage;
  }

  std::vector<std::string> found;
  std::vector<std::pair<std::string, std::string>> empty;  // target, why it found nothing
  const std::vector<std::string> targets =
      options.targets.empty() ? std::vector<std::string>{kDefaultMask} : options.targets;
  for (const auto& target : targets) {
    std::string why = Expand(target, options.subdirs, found);
    if (!why.empty()) empty.emplace_back(target, std::move(why));
  }
  // A target that names nothing is a mistake (a misspelt folder, say) unless the others
  // name files; then it is only mentioned.
  for (const auto& [target, why] : empty) err << target << ": " << why << "\n";
  if (found.empty()) return kExitUsage;
  // Several targets may name one file; it is converted once.
  const std::vector<std::string> files = UniqueFiles(found);

  BatchOptions batch;
  batch.backup = !options.noBackup;
  batch.dryRun = options.dryRun || options.check;
  batch.keepPreview = options.diff;
  batch.rewriteUnchanged = options.rewriteUnchanged;
  batch.sync = !options.noSync;
  batch.jobs =
      options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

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
      err << file << ": " << r.error << "\n";
      return;
    }
    if (listChanged && r.changed) {
      progress.clear();
      out << file << separator;
      if (r.preview) out << UnifiedDiff(r.preview->before, r.preview->after, file, file);
      out << std::flush;
    }
  };
  const BatchCounts counts = RunBatch(files, rules, batch, callbacks);
  progress.clear();
  // The check's standard output is the bare list; its summary goes with the messages.
  if (!options.quiet) (options.check ? err : out) << Summary(options, counts) << "\n";
  if (options.check) return counts.errors() > 0 ? kExitCheckIncomplete : counts.changed > 0 ? kExitFailure : kExitOk;
  return counts.errors() > 0 ? kExitFailure : kExitOk;
}

}  // namespace cli
