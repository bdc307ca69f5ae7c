// formwright-cli dict: the dictionary commands, a program of their own that formwright-cli
// hands "dict ..." to, so that the form commands never load the libraries of the workbook,
// PO and XLIFF formats. Its messages and help speak as "formwright-cli dict".

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "cli/CommandLine.h"
#include "cli/DictDuplicatesCommand.h"
#include "cli/DictExportCommand.h"
#include "cli/DictExtractCommand.h"
#include "cli/DictImportCommand.h"
#include "cli/DictInfoCommand.h"
#include "cli/DictTranslateCommand.h"
#include "localiser/ExchangeFormats.h"

namespace {

using cli::Action;

// The parser writes the values straight into these fields and the stored action reads them later,
// so the object must outlive both the parsing and the run.
struct DictOptions {
  cli::DictInfoOptions info;
  cli::DictExportOptions exportText;
  cli::DictImportOptions import;
  cli::DictDuplicatesOptions duplicates;
  cli::DictTranslateOptions translate;
  cli::DictExtractOptions extract;
};

// Registers the subcommands on the given parser. Parsing runs no command: the callback of the
// chosen subcommand stores a call in action, for RunCommandLine to receive. The lambdas capture by
// reference, which holds after this function returns because options and action belong to the
// caller. A local variable of this function must not be used inside them.
void AddDict(CLI::App* dict, DictOptions& options, Action& action) {
  // Exactly one subcommand has to be given, so at most one callback sets the action.
  dict->require_subcommand(1);
  dict->footer("Exit codes: 0 done, 1 failed (translate: no translation), 2 usage error.");

  auto* info = dict->add_subcommand("info", "Columns, entries and words of a dictionary");
  info->add_option("FILE", options.info.file, "Dictionary file")->required();
  // The outer lambda runs during parsing and the inner one when the action is called. The other
  // subcommands follow the same pattern.
  info->callback([&] { action = [&] { return cli::RunDictInfo(options.info, std::cout, std::cerr); }; });

  // The format names, from the one table of formats.
  std::string formats;
  // Joins the names with ", " and puts no separator before the first. "lgf-wide" is left out of
  // the help for --format; export has the --wide flag for UTF-16 strings. The text goes into the
  // help of both export and import, so a format added to the table shows up in both.
  for (const TExchangeFormat& f : ExchangeFormats())
    if (f.Name != "lgf-wide") formats += (formats.empty() ? "" : ", ") + std::string(f.Name);
  auto* exp = dict->add_subcommand(
      "export", "Write a dictionary as a text exchange file, a workbook or a dictionary file");
  // Positional arguments are filled in the order they are added, so FILE has to be registered
  // before OUT.
  exp->add_option("FILE", options.exportText.file, "Dictionary file")->required();
  exp->add_option("OUT", options.exportText.output,
                  "Output file (a text export or a dictionary file keeps an old file as its backup)")
      ->required();
  // The parser takes any text here and does not compare it with the list of names, which appears
  // in the help alone.
  exp->add_option("--format", options.exportText.format,
                  "Format of OUT: " + formats + " (default: OUT's extension; any other is text)");
  exp->add_option("--encoding", options.exportText.encoding,
                  "Text exchange files: utf8 (default) or ansi (one byte per character in the code page, as "
                  "the program's own "
                  "export writes them)");
  exp->add_option("--by-language", options.exportText.byLanguage,
                  "Only the entries with a text in this column, in its word order");
  exp->add_flag(
      "--wide", options.exportText.wide,
      "Write the dictionary file with UTF-16 strings, for other programs: formwright itself reads only "
      "dictionary files of one byte per character");
  // Here the option names the column to write out. The import option of the same name says which
  // column the translations go into.
  exp->add_option(
      "--language", options.exportText.language,
      "PO, XLIFF or TS OUT (.po, .xlf, .xliff, .ts): the target column (none: a template, as .pot)");
  exp->callback(
      [&] { action = [&] { return cli::RunDictExport(options.exportText, std::cout, std::cerr); }; });

  auto* imp = dict->add_subcommand("import",
                                   "Bring text exchange files, workbooks, dictionary files and translators' "
                                   "files into a dictionary and save it");
  // FILE comes before IN because IN takes the names that are left: "import main.lgf a.po b.xlf"
  // saves into main.lgf and reads the other two.
  imp->add_option("FILE", options.import.file, "Dictionary file (saved with a backup)")->required();
  imp->add_option("IN", options.import.inputs,
                  "Text exchange files, workbooks (.xlsx, .csv), dictionary files (.lgf), PO, XLIFF or TS "
                  "files; a name no format claims is read by its content")
      ->required();
  // This and the flags below are independent for the parser: no exclusions are declared, so
  // combinations such as --create with --update reach RunDictImport as given.
  imp->add_flag("--create", options.import.create,
                "Start from an empty dictionary when FILE does not exist, and add the columns it lacks");
  imp->add_flag("--update", options.import.update,
                "Match entries by the default language's text and fill in or replace their other texts; add "
                "only new entries");
  // One value serves for all the inputs, so files of different formats in one run have to be told
  // apart by their extensions, without this option.
  imp->add_option("--format", options.import.format,
                  "Format of every IN: " + formats + " (default: each IN's extension; any other is text)");
  imp->add_option(
      "--encoding", options.import.encoding,
      "Text exchange files: utf8 (default; a byte order mark is accepted) or ansi (one byte per character)");
  imp->add_flag("--lossy", options.import.lossy,
                "Store \"?\" for a character the code page cannot hold, and texts longer than 254 bytes cut, "
                "instead of refusing the file");
  imp->add_flag(
      "--first-plural", options.import.firstPlural,
      "PO plural messages: take the first form (a dictionary has no plurals) instead of refusing them");
  imp->add_option("--language", options.import.language,
                  "PO, XLIFF or TS IN: the column of the translations (default: the file's language)");
  imp->callback([&] { action = [&] { return cli::RunDictImport(options.import, std::cout, std::cerr); }; });

  auto* ext = dict->add_subcommand("extract", "Add the translatable texts of form files to a dictionary");
  ext->add_option("FILE", options.extract.file, "Dictionary file (saved with a backup)")->required();
  // Takes the names after FILE, and at least one is required, so a run without forms fails in the
  // parser and not in RunDictExtract.
  ext->add_option("FORMS", options.extract.forms,
                  "Form files, folders (their *.dfm and *.lfm) or folder/mask")
      ->required();
  // The helper is handed no field of options.extract, so the values it reads are kept outside
  // DictOptions.
  cli::AddFormEncodingOptions(ext, false);
  ext->add_flag("--subdirs", options.extract.subdirs, "Search the folders' subdirectories too");
  ext->add_flag("--create", options.extract.create,
                "Start from a dictionary with one column, English, when FILE does not exist");
  // Listing and pruning are separate flags, and the parser lets both be given in one run.
  ext->add_flag("--obsolete", options.extract.obsolete,
                "List the entries no form given uses (deletes nothing)");
  ext->add_flag("--prune", options.extract.prune, "Remove the entries no form given uses");
  // Can be joined with --prune to see what would be removed before the dictionary is changed.
  ext->add_flag("--dry-run", options.extract.dryRun, "Say what would be added and removed; save nothing");
  ext->add_flag(
      "--lossy", options.extract.lossy,
      "Add texts the code page cannot hold with \"?\" and cut texts longer than 254 bytes, counted, "
      "instead of refusing the form");
  ext->add_option("--config", options.extract.config,
                  "INI file: [Not translate] texts to skip, [Translatable classes] Class=Prop,Prop");
  ext->callback([&] { action = [&] { return cli::RunDictExtract(options.extract, std::cout, std::cerr); }; });

  auto* dup = dict->add_subcommand("duplicates", "Words that a language column holds more than once");
  dup->add_option("FILE", options.duplicates.file, "Dictionary file")->required();
  dup->callback(
      [&] { action = [&] { return cli::RunDictDuplicates(options.duplicates, std::cout, std::cerr); }; });

  auto* tr = dict->add_subcommand("translate", "Translate one word as the program's windows do");
  tr->add_option("FILE", options.translate.file, "Dictionary file")->required();
  tr->add_option("WORD", options.translate.word, "Word to translate")->required();
  // The two columns are named options but still required, so that source and target cannot be
  // swapped by their order: "translate main.lgf Open --from English --to German".
  tr->add_option("--from", options.translate.from, "Source column name")->required();
  tr->add_option("--to", options.translate.to, "Target column name")->required();
  tr->callback(
      [&] { action = [&] { return cli::RunDictTranslate(options.translate, std::cout, std::cerr); }; });
}

}  // namespace

// As in formwright-cli, the runtime layer's program arguments are never set from the
// command line, so no file named like a debug switch turns the debug log on.
int main(int argc, char** argv) {
  // The parser's name holds both words, so that usage and help texts read as the user typed the
  // command.
  CLI::App app{"Inspect, export, import, extract and use dictionaries (*.lgf)", "formwright-cli dict"};
  cli::SetUpCommandLine(app);
  Action action;
  // Declared here and not in AddDict, because the action still reads the options while
  // RunCommandLine runs.
  DictOptions dict;
  // The app itself takes the part of "dict", so the subcommands hang directly on it and the parser
  // expects a name such as "info" first, without a "dict" before it.
  AddDict(&app, dict, action);
  return cli::RunCommandLine(app, action, argc, argv);
}
