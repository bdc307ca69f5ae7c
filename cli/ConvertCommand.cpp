#include "cli/ConvertCommand.h"

#include <chrono>
#include <cstdio>
#include <ostream>
#include <thread>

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

// A target names a directory (all "*.dfm" in it) or a folder part and a mask.
void Expand(const std::string& target, bool subdirs, std::vector<std::string>& files) {
  std::string dir, mask;
  if (rtl::DirectoryExists(target)) {
    dir = target.back() == '/' ? target : target + "/";
    mask = kDefaultMask;
  } else {
    SplitDirectoryField(target, dir, mask);
  }
  FindFormFiles(dir, mask, subdirs, files);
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

}  // namespace

int RunConvert(const ConvertCommandOptions& options, std::ostream& out, std::ostream& err,
               bool progressToTerminal) {
  if (options.diff && !options.dryRun) {
    err << "formwright-cli convert: --diff needs --dry-run\n";
    return kExitUsage;
  }
  if (options.jobs < 0) {
    err << "formwright-cli convert: -j needs a number of jobs of 1 or more\n";
    return kExitUsage;
  }
  if (!options.config.empty() && !rtl::FileExists(options.config)) {
    err << "formwright-cli convert: settings file \"" << options.config << "\" not found\n";
    return kExitUsage;
  }

  // The window's rules: from the settings file, or the four default rules when it holds
  // none (nothing is written: a command-line run leaves the settings alone).
  TCharactersList rules;
  const std::string config = options.config.empty() ? DefaultConfigFileName() : options.config;
  try {
    if (rtl::FileExists(config)) ReadConfig(config, rules);
  } catch (const std::exception& e) {
    err << "formwright-cli convert: " << config << ": " << e.what() << "\n";
    return kExitUsage;
  }
  if (rules.Count() == 0) AppendDefaultRules(rules);

  std::vector<std::string> found;
  if (options.targets.empty()) Expand(kDefaultMask, options.subdirs, found);
  for (const auto& target : options.targets) Expand(target, options.subdirs, found);
  // Several targets may name one file; it is converted once.
  const std::vector<std::string> files = UniqueFiles(found);

  BatchOptions batch;
  batch.backup = !options.noBackup;
  batch.dryRun = options.dryRun;
  batch.keepPreview = options.diff;
  batch.jobs =
      options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  ProgressLine progress(err, progressToTerminal && !options.quiet);
  BatchCallbacks callbacks;
  callbacks.progress = [&](int done, int total) { progress.show(done, total); };
  callbacks.fileDone = [&](int index, const BatchFileResult& r) {
    const std::string& file = files[static_cast<size_t>(index)];
    if (!r.ok) {
      progress.clear();
      err << file << ": " << r.error << "\n";
      return;
    }
    if (options.dryRun && r.changed) {
      progress.clear();
      out << file << "\n";
      if (r.preview) out << UnifiedDiff(r.preview->before, r.preview->after, file, file);
      out << std::flush;
    }
  };
  const BatchCounts counts = RunBatch(files, rules, batch, callbacks);
  progress.clear();
  if (!options.quiet) out << ForTerminal(FormatSummary(kSummaryTemplate, counts)) << "\n";
  return counts.errors() > 0 ? kExitFailure : kExitOk;
}

}  // namespace cli
