#pragma once
// formwright-cli convert: the batch run of the main window from the command line, with
// the rules of the settings file, the same file search and backups on by default.
//
// Exit codes: 0 when no file failed, 1 when some file failed, 2 on a usage error.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

struct ConvertCommandOptions {
  std::vector<std::string> targets;  // directories or "folder/mask"; none: "*.dfm" here
  bool subdirs = false;
  bool noBackup = false;
  std::string config;  // settings file; empty: the one the window uses
  int jobs = 0;        // 0: one per core
  bool quiet = false;  // no progress line, no summary
  bool dryRun = false;
  bool diff = false;  // with dryRun: a unified diff of each changed form's text
};

// `progressToTerminal`: standard error is a terminal, so a progress line may be drawn there.
int RunConvert(const ConvertCommandOptions& options, std::ostream& out, std::ostream& err,
               bool progressToTerminal);

}  // namespace cli
