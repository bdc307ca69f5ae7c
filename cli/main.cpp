// formwright-cli: builds the command line and hands each subcommand to its command function.
// A new command adds its options struct to this file in an Add... function like those below.

#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/ConvertCommand.h"
#include "cli/DictProgram.h"
#include "cli/FormFile.h"
#include "cli/KindCommand.h"
#include "cli/ReportCommand.h"
#include "cli/RulesCommand.h"
#include "cli/TobinaryCommand.h"
#include "cli/TotextCommand.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Memory.h"

namespace {

using cli::Action;

// Used by totext and tobinary. The convert, report and rules commands have footers of their own,
// because their codes carry further meanings, such as the 3 of convert --check.
constexpr const char* kExitCodes =
    "Exit codes: 0 done, 1 failed (a file, or writing an output), 2 usage error.";

// One value per occurrence: "--delete A B" is a rule and a target, not two rules.
CLI::Option* OnePerOccurrence(CLI::Option* option) {
  // expected(1) with allow_extra_args(false) makes the option take one value and leave the next
  // word to the positionals. TakeAll lets the option be repeated and keeps the values in the order
  // given. The callback in AddConvert relies on this: it fetches the value of the k-th occurrence
  // as results().at(k), which throws if fewer values were kept than occurrences counted.
  return option->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// -j N: a whole number of jobs, 0 meaning one per core.
CLI::Validator JobsValidator() {
  // A CLI11 validator answers with an empty string for a good value and with the error text for a
  // bad one.
  return CLI::Validator(
      [](std::string& value) -> std::string {
        int n = 0;
        // The cast fails on text such as "4x" and on a number too large for int; -1 passes the
        // cast and is stopped by the n >= 0 test. The string itself is left unchanged, so the
        // option converts the same text afterwards.
        return CLI::detail::lexical_cast(value, n) && n >= 0
                   ? std::string()
                   : "needs a whole number of jobs, 0 (one per core) or more, not " + value;
      },
      "N");
}

// The in-place form's options, shared by totext and tobinary.
void AddInPlace(CLI::App* cmd, cli::KindInPlaceOptions& inPlace) {
  // The flags of this group are plain fields of one struct. RunKind asks WantsInPlace about that
  // struct before it chooses between the two forms, so the parser itself does not tell them apart.
  cmd->add_flag("--in-place", inPlace.inPlace,
                "Convert every form of the other kind among the targets in place (implied by a folder, a "
                "mask, several targets or the options below)");
  cmd->add_flag("--subdirs", inPlace.subdirs, "In place: search the subdirectories too");
  cmd->add_flag("--no-backup", inPlace.noBackup, "In place: keep no backup copy (Name.~df, Name.~lf)");
  cmd->add_option("-j,--jobs", inPlace.jobs,
                  "In place: files converted at once (default, and 0: one per core)")
      ->check(JobsValidator());
  cmd->add_flag("-n,--dry-run", inPlace.dryRun, "In place: write nothing; list the files that would change");
  cmd->add_flag("-q,--quiet", inPlace.quiet, "In place: no summary");
  cli::AddFormEncodingOptions(cmd, true);
}

// One file to an output, or the in-place form; -o and the in-place form exclude each other.
int RunKind(const std::string& name, cli::KindInPlaceOptions& inPlace, const std::string& output,
            std::string& input, TFormKind target, const std::function<int()>& oneFile) {
  if (cli::WantsInPlace(inPlace)) {
    // This conflict is tested here and not with an excludes() on the options, because the in-place
    // form can also be implied by the targets, which no relation between two options expresses. A
    // call with --in-place and -o out.txt ends here with the usage code, before a file is touched.
    if (!output.empty()) {
      std::cerr << "formwright-cli " << name
                << ": -o names one output file; it cannot go with the in-place form\n";
      return cli::kExitUsage;
    }
    return cli::RunKindInPlace(inPlace, target, name, std::cout, std::cerr);
  }
  // The positional is bound to the targets list, while the single-file commands read
  // options.input. The input parameter refers to that same field, so it must be filled before
  // oneFile runs. front() needs a non-empty list: FILE is required in the parse, and
  // RunWithoutParse puts one name in.
  input = inPlace.targets.front();
  return oneFile();
}

// What totext and tobinary run once their options are read (by the parse, or for one form
// by RunWithoutParse).
Action TotextAction(cli::TotextOptions& options, cli::KindInPlaceOptions& inPlace) {
  // Both parameters are references, so the returned action refers to the caller's structs and not
  // to copies. Those structs must outlive the action: main keeps them until RunCommandLine
  // returns, and RunWithoutParse runs the action before its locals go.
  return [&] {
    return RunKind("totext", inPlace, options.output, options.input, TFormKind::Text,
                   [&] { return cli::RunTotext(options, std::cout, std::cerr); });
  };
}

Action TobinaryAction(cli::TobinaryOptions& options, cli::KindInPlaceOptions& inPlace) {
  return [&] {
    // Tested ahead of RunKind, so a call that combines --raw, -o and the in-place form gets the
    // message about --raw.
    if (options.raw && cli::WantsInPlace(inPlace)) {
      std::cerr << "formwright-cli tobinary: --raw writes one output; in place, forms keep their header\n";
      return cli::kExitUsage;
    }
    return RunKind("tobinary", inPlace, options.output, options.input, TFormKind::Binary,
                   [&] { return cli::RunTobinary(options, std::cout, std::cerr); });
  };
}

// The options are bound by reference to structs that main owns, because the parse fills them after
// this function has returned. The callback does no conversion: it stores what to run in the shared
// action, which main passes on to RunCommandLine.
void AddTotext(CLI::App& app, cli::TotextOptions& options, cli::KindInPlaceOptions& inPlace, Action& action) {
  auto* cmd = app.add_subcommand("totext", "Convert a form file to its text form, or forms in place");
  // Bound to the in-place targets and not to options.input, so that one positional serves both
  // forms; RunKind copies the first target over when a single file is meant.
  cmd->add_option("FILE", inPlace.targets,
                  "Form file (binary, with or without the resource header; - reads standard input); in "
                  "place: files, folders (all *.dfm and *.lfm in them) or folder/mask")
      ->required();
  cmd->add_option("-o,--output", options.output,
                  "Write the text here instead of standard output (- is standard output)");
  AddInPlace(cmd, inPlace);
  cmd->footer(kExitCodes);
  cmd->callback([&] { action = TotextAction(options, inPlace); });
}

// Differs from AddTotext by --raw, which exists for the binary output alone and is refused for the
// in-place form in TobinaryAction.
void AddTobinary(CLI::App& app, cli::TobinaryOptions& options, cli::KindInPlaceOptions& inPlace,
                 Action& action) {
  auto* cmd = app.add_subcommand("tobinary", "Convert a form file to a binary form file, or forms in place");
  cmd->add_option("FILE", inPlace.targets,
                  "Form file (text, or binary; - reads standard input); in place: files, folders (all "
                  "*.dfm and *.lfm in them) or folder/mask")
      ->required();
  cmd->add_option("-o,--output", options.output,
                  "Write the binary here instead of standard output (- is standard output)");
  cmd->footer(kExitCodes);
  cmd->add_flag("--raw", options.raw, "Write a bare TPF0 stream without the resource header");
  AddInPlace(cmd, inPlace);
  cmd->callback([&] { action = TobinaryAction(options, inPlace); });
}

// Most options write straight into the struct. The rule options (--delete, --replace, --substring,
// --no-substring, --rules-from, --rules) are bound to no variable, because their order relative to
// each other matters and separate fields would lose it; the callback at the end rebuilds that
// order into options.rules.
void AddConvert(CLI::App& app, cli::ConvertCommandOptions& options, Action& action) {
  auto* cmd = app.add_subcommand(
      "convert",
      "Rewrite form files by the rules of the command line or of the formwright.rules files found for them");
  cmd->add_option("DIR_OR_MASK", options.targets,
                  "Folders (all *.dfm and *.lfm in them) or folder/mask such as forms/*.dfm; default: *.dfm "
                  "and *.lfm here");
  cmd->add_flag("--subdirs", options.subdirs,
                "Search the subdirectories too, before each folder's own files");
  cmd->add_flag("--no-backup", options.noBackup,
                "Keep no backup copy (Name.~df, Name.~lf) of the rewritten files");
  cli::AddFormEncodingOptions(cmd, false);
  cmd->add_option(
         "--config", options.config,
         "Settings file with the rules (such as the window's Convert.cfg; it is never read unless named)")
      ->type_name("FILE");
  // No variable is given, so the values stay in the option's own results until the callback reads
  // them.
  auto* del = OnePerOccurrence(cmd->add_option(
      "--delete", "Rule: delete the properties whose key starts with NAME (repeatable; see docs/rules.md)"));
  auto* rep = OnePerOccurrence(
      cmd->add_option("--replace",
                      "Rule: replace the properties whose key starts with NAME by the key and the "
                      "LINEs, given as NAME=LINE, lines parted by a line break or \\n (repeatable)"));
  // A flag without a variable: what counts is where it stands among the rules, and the callback
  // learns that from parse_order().
  auto* sub =
      cmd->add_flag("--substring")->description("The rules given after this match NAME anywhere in the key");
  auto* nosub = cmd->add_flag("--no-substring")
                    ->description("The rules given after this match NAME at the start of the key");
  auto* from = OnePerOccurrence(cmd->add_option(
      "--rules-from", "Rules: those of a file in the settings format, at this place in the rule list"));
  auto* project = OnePerOccurrence(cmd->add_option(
      "--rules",
      "Rules: those of a project rules file (formwright.rules), at this place in the rule list; no "
      "rules files are then searched for"));
  del->type_name("NAME");
  rep->type_name("NAME=LINE");
  from->type_name("FILE");
  project->type_name("FILE");
  // The same test as in JobsValidator, which serves totext and tobinary; a change to what -j
  // accepts belongs in both places.
  cmd->add_option("-j,--jobs", options.jobs, "Files converted at once (default, and 0: one per core)")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            int n = 0;
            return CLI::detail::lexical_cast(value, n) && n >= 0
                       ? std::string()
                       : "needs a whole number of jobs, 0 (one per core) or more, not " + value;
          },
          "N"));
  cmd->add_flag("-q,--quiet", options.quiet, "No progress line and no summary (file lists stay)");
  cmd->add_flag("-n,--dry-run", options.dryRun, "Write nothing; list the files that would change");
  cmd->add_flag("--diff", options.diff,
                "With --dry-run or --check: a unified diff of each changed form's text");
  cmd->add_flag("--check", options.check,
                "Write nothing; list the forms that would change (and, on standard error, each change as "
                "file:line: rule \"TITLE\": OBJECT: PROPERTY ACTION); exit 1 when any would, 0 when none, 3 "
                "when a file could not be read or rewritten");
  // The validators run in the order they are added, so the membership test turns away other words
  // before the assignment to options.json sees them: "json" sets it to true and "text" to false.
  // The empty description keeps the set of words out of the help, where type_name already shows
  // them.
  cmd->add_option("--format",
                  "Report as text (the default) or as one JSON document on standard output "
                  "(files, changes, failures; see docs/rules.md)")
      ->check(CLI::IsMember({"text", "json"}).description(""))
      ->each([&options](const std::string& v) { options.json = v == "json"; })
      ->type_name("text|json");
  // filesFromGiven records that the option was used, independently of what name it was given.
  cmd->add_option("--files-from", options.filesFrom,
                  "The forms to convert, one name a line (parted by NUL with -z); - is standard input; names "
                  "not ending in .dfm and files not there are passed over")
      ->each([&options](const std::string&) { options.filesFromGiven = true; })
      ->type_name("FILE");
  cmd->add_flag("--units", options.units,
                "A class change also changes the field declaration (Name: TOld;) in the unit beside the form "
                "(Name.pas), kept with a backup Name.~pa");
  cmd->add_flag("-z,--null", options.nulSeparated,
                "End each listed file name with NUL instead of a line break (also in the --files-from list)");
  cmd->add_flag("-v,--verbose", options.verbose, "List the files the run rewrote");
  cmd->add_flag("--rewrite-unchanged", options.rewriteUnchanged,
                "Rewrite (and back up) forms whose bytes would stay the same, as the window does");
  // In the batch run's options a negative timeout means no limit, and other values are seconds
  // turned into milliseconds, so 2.5 becomes 2500. The check keeps a negative number from being
  // typed; zero is accepted.
  cmd->add_option("--lock-timeout", options.lockTimeout,
                  "Wait at most this long for a form that another run is converting; it fails then (default: "
                  "wait for as long as it takes)")
      ->type_name("SECONDS")
      ->check(CLI::NonNegativeNumber);
  cmd->add_flag("--no-sync", options.noSync,
                "Do not wait for the disk: faster, but UNSAFE on a power loss or a system crash (forms and "
                "backups may be left empty or torn); only for trees that can be thrown away");
  cmd->footer(
      "Rules: the rule options in the order given, else --config, else the formwright.rules files of each "
      "form's folder and the folders above it (up to one that says root); with none of these, convert "
      "refuses.\n"
      "Exit codes: 0 no file failed, 1 some file failed, 2 usage error (also no rules, a settings or rules "
      "file "
      "that is missing, unreadable, does not read, holds no rule or an unknown section, and targets that "
      "name "
      "no file).\n"
      "With --check: 0 no form would change, 1 some would, 2 usage error, 3 some file could not be read or "
      "rewritten, or the list could not be written.");
  // The option pointers are captured by value because they are locals of this function, which has
  // returned by the time the parse calls the callback. The options they point to belong to the
  // app. The struct and the action belong to main and can be captured by reference.
  cmd->callback([&options, &action, cmd, del, rep, sub, nosub, from, project] {
    // The rule options in the order given: --substring applies to the rules after it.
    std::map<const CLI::Option*, size_t> seen;
    // parse_order() names an option once for each time it was given, mixed with the options that
    // are no rules; those match none of the comparisons below and add nothing.
    for (const CLI::Option* o : cmd->parse_order()) {
      // k is how often this option came before. For "--delete A --substring --replace B=x --delete
      // C" the values of k are 0, 0, 0 and 1, so the second --delete fetches "C", and
      // options.rules becomes Delete A, Substring, Replace B=x, Delete C.
      const size_t k = seen[o]++;
      using Kind = cli::RuleArgument::Kind;
      // The two switches go into the list as entries with no text, marking the place from which
      // the way of matching changes. Here A is matched at the start of the key, and B and C
      // anywhere in it.
      if (o == sub) options.rules.push_back({Kind::Substring, ""});
      if (o == nosub) options.rules.push_back({Kind::NoSubstring, ""});
      if (o == del) options.rules.push_back({Kind::Delete, o->results().at(k)});
      if (o == rep) options.rules.push_back({Kind::Replace, o->results().at(k)});
      if (o == from) options.rules.push_back({Kind::RulesFrom, o->results().at(k)});
      if (o == project) options.rules.push_back({Kind::Rules, o->results().at(k)});
    }
    // A --substring with no rule after it changes nothing, nor does it ask for command-line rules.
    while (!options.rules.empty() && (options.rules.back().kind == cli::RuleArgument::Kind::Substring ||
                                      options.rules.back().kind == cli::RuleArgument::Kind::NoSubstring))
      options.rules.pop_back();
    // Descriptor 2 is standard error. Whether it is a terminal is asked when the action runs, not
    // while the options are read.
    action = [&] { return cli::RunConvert(options, std::cout, std::cerr, rtl::fs::IsTerminal(2)); };
  });
}

// Unlike convert, the defaults described here cover *.dfm and not *.lfm.
void AddReport(CLI::App& app, cli::ReportOptions& options, Action& action) {
  auto* cmd = app.add_subcommand(
      "report", "Which classes, properties and values the forms use, with counts and places (read-only)");
  cmd->add_option("DIR_OR_MASK", options.targets,
                  "Folders (all *.dfm in them) or folder/mask such as forms/*.dfm; default: *.dfm here");
  cmd->add_flag("--subdirs", options.subdirs, "Search the subdirectories too");
  cmd->add_option("--class", options.className,
                  "The properties of this class's objects, and where the objects are")
      ->type_name("CLASS");
  cmd->add_option("--property", options.property,
                  "The values of this property (a path such as Font.Name), and where each is")
      ->type_name("NAME");
  cmd->add_flag("--json", options.json, "One JSON document instead of the tables (see docs/rules.md)");
  cmd->footer("Exit codes: 0 done, 1 some form could not be read (named, the rest reported), 2 usage error.");
  // The outer lambda runs during the parse and stores the inner one, which reads the options when
  // the action is run.
  cmd->callback([&] { action = [&] { return cli::RunReport(options, std::cout, std::cerr); }; });
}

void AddRules(CLI::App& app, cli::RulesOptions& options, Action& action) {
  using A = cli::RulesOptions::Action;
  auto* rules = app.add_subcommand(
      "rules",
      "List and change the rules of the window's settings file or of a project rules file, and convert "
      "between the two");
  // Exactly one subcommand must follow, so "rules" alone is a usage error and options.action is
  // set by one callback.
  rules->require_subcommand(1);
  rules->footer(
      "Exit codes: 0 done, 1 the settings file could not be written, 2 usage error (also a --config file "
      "that is "
      "missing or holds an unknown section, a bad position, a rule the settings file cannot keep).");
  // The callbacks below capture this lambda by value, since it is a local that is gone when they
  // run. What it holds itself is a reference to the options, which main keeps alive.
  auto run = [&] { return cli::RunRules(options, std::cout, std::cerr); };
  // Added to the subcommands that work on one rule file. The convert subcommand does without it,
  // as it names its two files as positionals.
  auto config = [&](CLI::App* cmd) {
    cmd->add_option("--config", options.config, "Settings file (default: the window's Convert.cfg)")
        ->type_name("FILE");
  };

  auto projectFile = [&](CLI::App* cmd) {
    cmd->add_option("--rules", options.rulesFile,
                    "A project rules file (formwright.rules) instead of a settings file")
        ->type_name("FILE");
  };
  auto* list = rules->add_subcommand("list",
                                     "The rules in order: position, ticked, title, pattern, substring, "
                                     "action, replacement lines (tab-separated)");
  config(list);
  projectFile(list);
  list->callback([&, run] {
    options.action = A::List;
    action = run;
  });

  auto* add = rules->add_subcommand("add", "Append a ticked rule, as the rule editor's Add does");
  add->add_option("--delete", options.deleteName, "Delete the properties whose key starts with NAME")
      ->type_name("NAME");
  add->add_option(
         "--replace", options.replace,
         "Replace the properties whose key starts with NAME by the key and the LINEs (parted by a line "
         "break or \\n)")
      ->type_name("NAME=LINE");
  add->add_option("--title", options.title,
                  "Title shown in the list (default: Delete/Replace property NAME)");
  add->add_flag("--substring", options.substring, "Match NAME anywhere in the key");
  add->add_flag("--unticked", options.unticked, "Add the rule without its tick");
  add->add_flag("--create", options.create,
                "With --config or --rules: start a new rule file when it does not exist");
  add->add_option("--rule", options.rule,
                  "With --rules: the rule as a line of the rules file, such as \"delete *.DesignSize\"")
      ->type_name("RULE");
  config(add);
  projectFile(add);
  add->callback([&, run] {
    options.action = A::Add;
    action = run;
  });

  auto* conv = rules->add_subcommand(
      "convert",
      "Write the rules of FROM into TO: a name ending in .rules is a project rules file, any other a "
      "settings file (which holds only the key-delete and key-replace kinds)");
  // Positionals are filled in the order they are added, so FROM must stay ahead of TO: swapping
  // these two lines would make the command write over the file it was meant to read.
  conv->add_option("FROM", options.from, "The file read")->required();
  conv->add_option("TO", options.to, "The file written")->required();
  conv->callback([&, run] {
    options.action = A::Convert;
    action = run;
  });

  // These three differ in name, help text and action value alone, so one loop builds them.
  const std::pair<const char*, A> byPosition[] = {
      {"remove", A::Remove}, {"tick", A::Tick}, {"untick", A::Untick}};
  for (const auto& [name, kind] : byPosition) {
    // The name is turned into a std::string because comparing two const char pointers would
    // compare addresses. A name added to the table needs its own branch here, since whatever is
    // neither "remove" nor "tick" gets the text for untick.
    const std::string what = std::string(name) == "remove" ? "Remove the rules"
                             : std::string(name) == "tick" ? "Tick the rules"
                                                           : "Untick the rules";
    auto* cmd = rules->add_subcommand(name, what + " at these positions (as list shows them)");
    cmd->add_option("POSITION", options.positions, "Rule positions, from 0")->required();
    config(cmd);
    projectFile(cmd);
    // kind is copied into the lambda: it is a structured binding into the local table, which no
    // longer exists when the callback runs.
    cmd->callback([&, run, kind = kind] {
      options.action = kind;
      action = run;
    });
  }
}

// The dictionary commands are a program of their own beside this one, so that the form
// commands start without loading the workbook, zip and gettext libraries: "dict ..." hands
// its arguments to it untouched ("formwright-cli dict --help" is its help).
void AddDictLauncher(CLI::App& app, Action& action) {
  auto* dict = app.add_subcommand(
      "dict",
      "Inspect, export, import, extract and use dictionaries (*.lgf); see formwright-cli dict --help");
  // The parse stops interpreting at the first word it does not know and leaves the rest as they
  // are. Removing the help flag lets --help through as well, and allow_extras() keeps the leftover
  // words from being an error. So "dict export --help" hands on "export" and "--help".
  dict->prefix_command();
  dict->set_help_flag();
  dict->allow_extras();
  // The subcommand pointer is copied into both lambdas, as it is a local; the leftover words are
  // fetched when the action runs, after the parse has collected them.
  dict->callback([&action, dict] { action = [dict] { return cli::RunDictProgram(dict->remaining()); }; });
}

// What --version prints, with or without the parse.
constexpr const char* kVersionLine = "formwright-cli " FORMWRIGHT_VERSION;

// A tiny form is converted in less time than the command line takes to build, so the
// commonest calls skip it: "--version" alone, and "totext FILE" and "tobinary FILE" with
// one FILE that is no option ("-" is standard input). They run just as after the parse, the
// other options at their defaults; anything else returns nothing and goes to the parse.
std::optional<int> RunWithoutParse(int argc, char** argv) {
  // Checked on argc first, so longer command lines go to the parse without the arguments being
  // converted here.
  if (argc != 2 && argc != 3) return std::nullopt;
  // Must come before the first output, since the version line or a whole converted form may be
  // written from here on.
  rtl::fs::SetUpStandardStreams();
  const std::vector<std::string> arguments = rtl::fs::ProgramArguments(argc, argv);
  if (arguments.size() == 2 && arguments[1] == "--version") {
    std::cout << kVersionLine << "\n";
    return cli::kExitOk;
  }
  // Two arguments that are not the version call, such as "--help", leave here; past this line the
  // indexes 1 and 2 are valid.
  if (arguments.size() != 3) return std::nullopt;
  const std::string& command = arguments[1];
  const std::string& file = arguments[2];
  // "totext --help" and "totext -q" go to the parse, while "totext -" stays here and reads
  // standard input. An empty name is tested first, because file[0] says nothing useful about it.
  if (file.empty() || (file[0] == '-' && file != "-")) return std::nullopt;
  cli::KindInPlaceOptions inPlace;
  // One target with the other fields at their defaults. A folder given as FILE is still sent to
  // the in-place form, because RunKind asks WantsInPlace here too.
  inPlace.targets = {file};
  if (command == "totext") {
    cli::TotextOptions options;
    // The options are locals of this block, so the action that refers to them has to be run before
    // the return, not handed to the caller.
    return cli::RunChosenCommand(TotextAction(options, inPlace));
  }
  if (command == "tobinary") {
    cli::TobinaryOptions options;
    return cli::RunChosenCommand(TobinaryAction(options, inPlace));
  }
  // Other commands with one argument, such as "report forms", are parsed in full.
  return std::nullopt;
}

}  // namespace

// The program arguments of the runtime layer are never set from this command line: the
// localisation engine reads its debug switches there, and a file or folder named like one
// must not turn a debug log on.
//
// Building a subcommand's options costs more than converting a small form, so when the first
// argument names a subcommand only that one is built; anything else (no argument, --help,
// --version, a misspelt command) builds them all, so help and errors list every command.
int main(int argc, char** argv) {
  rtl::KeepFreedMemoryForReuse();
  // The condition asks whether there is a code, not whether it is non-zero, so a successful run
  // with code 0 ends the program here too.
  if (const auto code = RunWithoutParse(argc, argv)) return *code;
  CLI::App app{"Formwright: batch-edit form files and their dictionaries", "formwright-cli"};
  app.require_subcommand(1);
  // RunWithoutParse answers --version when it stands alone; this flag serves the calls where other
  // arguments come with it.
  app.set_version_flag("--version", kVersionLine);
  app.footer(
      "Exit codes: 0 done, 1 failed, 2 usage error; convert --check adds 3 (see formwright-cli CMD --help).");
  cli::SetUpCommandLine(app);
  // Empty until the callback of the chosen subcommand fills it. It and the structs below are
  // referred to by the options and callbacks, so they have to stay in this scope until
  // RunCommandLine has returned.
  Action action;
  cli::TotextOptions totext;
  cli::TobinaryOptions tobinary;
  // One struct for each command, because both subcommands may be built in the same run and each
  // binds its own targets and flags.
  cli::KindInPlaceOptions totextInPlace, tobinaryInPlace;
  cli::ConvertCommandOptions convert;
  cli::RulesOptions rules;
  cli::ReportOptions report;
  // Each name must be the one its Add function passes to add_subcommand. If the two differed,
  // typing the name in this table would build a subcommand that the parse then does not find under
  // that name.
  const std::pair<std::string_view, std::function<void()>> commands[] = {
      {"totext", [&] { AddTotext(app, totext, totextInPlace, action); }},
      {"tobinary", [&] { AddTobinary(app, tobinary, tobinaryInPlace, action); }},
      {"convert", [&] { AddConvert(app, convert, action); }},
      {"rules", [&] { AddRules(app, rules, action); }},
      {"report", [&] { AddReport(app, report, action); }},
      {"dict", [&] { AddDictLauncher(app, action); }},
  };
  // With no argument this is empty, matches no entry and leads to building every command.
  const std::string_view first = argc > 1 ? argv[1] : "";
  bool built = false;
  for (const auto& [name, add] : commands)
    if (name == first) {
      // For "convert --help" this builds convert alone, which is enough for its help.
      add();
      built = true;
    }
  if (!built)
    for (const auto& [name, add] : commands) add();
  return cli::RunCommandLine(app, action, argc, argv);
}
