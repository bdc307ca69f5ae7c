#pragma once
// formwright-cli convert: the batch run of the main window from the command line, with the
// rules of the command line, of a settings file it names, or of the project rules files found
// above the forms, never others; the same file search and backups on by default. Unlike the
// window it leaves a form alone whose bytes the rules would not change (no write, no backup)
// unless asked to rewrite it.
//
// Exit codes: 0 when no file failed, 1 when some file failed, 2 on a usage error (a bad
// option, no rules, a settings or rules file that is missing, unreadable, misspelt or empty,
// a target that names nothing). With --check: 0 when no form would change, 1 when some would, 2 on a
// usage error, 3 when some file could not be read or rewritten or the list could not be written
// (the answer is incomplete).

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/RuleSource.h"

namespace cli {

// The exit code of --check when some file could not be read or rewritten.
constexpr int kExitCheckIncomplete = 3;

struct ConvertCommandOptions {
  std::vector<std::string> targets;  // directories or "folder/mask"; none: "*.dfm" here
  bool subdirs = false;
  bool noBackup = false;
  std::string config;  // settings file; empty: the one the window uses
  int jobs = 0;        // 0: one per core
  bool quiet = false;  // no progress line, no summary
  bool dryRun = false;
  bool diff = false;  // with dryRun: a unified diff of each changed form's text
  // --delete, --replace, --substring, --no-substring, --rules-from in the order given; when
  // there are any, no settings file is read.
  std::vector<RuleArgument> rules;
  bool check = false;             // write nothing, list what would change, exit 1 if anything would
  bool nulSeparated = false;      // file lists end each name with NUL instead of a line break
  bool verbose = false;           // a real run lists the files it rewrote
  bool rewriteUnchanged = false;  // rewrite forms whose bytes stay the same, as the window does
  bool noSync = false;            // no disk flushes: unsafe on a power loss
  double lockTimeout = -1;        // seconds to wait for another run's lock; negative: for ever
  // --format json: one JSON document on standard output instead of the lists and the
  // summary (ConvertReport.h).
  bool json = false;
  // --files-from FILE ("-": standard input): the forms to convert, one name a line (NUL-parted
  // with -z); names not ending in ".dfm" or ".lfm" and names of files not there are passed over.
  std::string filesFrom;
  bool filesFromGiven = false;
  // --units: a class change goes into the field declaration of the unit beside the form too.
  bool units = false;
};

// `progressToTerminal`: standard error is a terminal, so a progress line may be drawn there.
int RunConvert(const ConvertCommandOptions& options, std::ostream& out, std::ostream& err,
               bool progressToTerminal);

}  // namespace cli
