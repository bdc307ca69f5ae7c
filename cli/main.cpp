// formwright-cli: builds the command line and hands each subcommand to its command function.
// A new command adds its options struct to this file in an Add... function like those below.

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "cli/ConvertCommand.h"
#include "cli/DictDuplicatesCommand.h"
#include "cli/DictExportCommand.h"
#include "cli/DictImportCommand.h"
#include "cli/DictInfoCommand.h"
#include "cli/DictTranslateCommand.h"
#include "cli/FormFile.h"
#include "cli/KindCommand.h"
#include "cli/TobinaryCommand.h"
#include "cli/TotextCommand.h"

namespace {

using Action = std::function<int()>;

// The in-place form's options, shared by totext and tobinary.
void AddInPlace(CLI::App* cmd, cli::KindInPlaceOptions& inPlace) {
  cmd->add_flag("--in-place", inPlace.inPlace,
                "Convert every form of the other kind among the targets in place (implied by a folder, a "
                "mask, several targets or the options below)");
  cmd->add_flag("--subdirs", inPlace.subdirs, "In place: search the subdirectories too");
  cmd->add_flag("--no-backup", inPlace.noBackup, "In place: keep no backup copy (Name.~df)");
  cmd->add_option("-j,--jobs", inPlace.jobs, "In place: files converted at once (default: one per core)")
      ->check(CLI::PositiveNumber);
  cmd->add_flag("-n,--dry-run", inPlace.dryRun, "In place: write nothing; list the files that would change");
  cmd->add_flag("-q,--quiet", inPlace.quiet, "In place: no summary");
}

// One file to an output, or the in-place form; -o and the in-place form exclude each other.
int RunKind(const std::string& name, cli::KindInPlaceOptions& inPlace, const std::string& output,
            std::string& input, TFormKind target, const std::function<int()>& oneFile) {
  if (cli::WantsInPlace(inPlace)) {
    if (!output.empty()) {
      std::cerr << "formwright-cli " << name
                << ": -o names one output file; it cannot go with the in-place form\n";
      return cli::kExitUsage;
    }
    return cli::RunKindInPlace(inPlace, target, name, std::cout, std::cerr);
  }
  input = inPlace.targets.front();
  return oneFile();
}

void AddTotext(CLI::App& app, cli::TotextOptions& options, cli::KindInPlaceOptions& inPlace, Action& action) {
  auto* cmd = app.add_subcommand("totext", "Convert a form file to its text form, or forms in place");
  cmd->add_option("FILE", inPlace.targets,
                  "Form file (binary, with or without the resource header); in place: files, folders (all "
                  "*.dfm in them) or folder/mask")
      ->required();
  cmd->add_option("-o,--output", options.output, "Write the text here instead of standard output");
  AddInPlace(cmd, inPlace);
  cmd->callback([&] {
    action = [&] {
      return RunKind("totext", inPlace, options.output, options.input, TFormKind::Text,
                     [&] { return cli::RunTotext(options, std::cout, std::cerr); });
    };
  });
}

void AddTobinary(CLI::App& app, cli::TobinaryOptions& options, cli::KindInPlaceOptions& inPlace,
                 Action& action) {
  auto* cmd = app.add_subcommand("tobinary", "Convert a form file to a binary form file, or forms in place");
  cmd->add_option("FILE", inPlace.targets,
                  "Form file (text, or binary); in place: files, folders (all *.dfm in them) or folder/mask")
      ->required();
  cmd->add_option("-o,--output", options.output, "Write the binary here instead of standard output");
  cmd->add_flag("--raw", options.raw, "Write a bare TPF0 stream without the resource header");
  AddInPlace(cmd, inPlace);
  cmd->callback([&] {
    action = [&] {
      if (options.raw && cli::WantsInPlace(inPlace)) {
        std::cerr << "formwright-cli tobinary: --raw writes one output; in place, forms keep their header\n";
        return cli::kExitUsage;
      }
      return RunKind("tobinary", inPlace, options.output, options.input, TFormKind::Binary,
                     [&] { return cli::RunTobinary(options, std::cout, std::cerr); });
    };
  });
}

void AddConvert(CLI::App& app, cli::ConvertCommandOptions& options, Action& action) {
  auto* cmd = app.add_subcommand("convert", "Rewrite form files by the rules of the settings file");
  cmd->add_option("DIR_OR_MASK", options.targets,
                  "Folders (all *.dfm in them) or folder/mask such as forms/*.dfm; default: *.dfm here");
  cmd->add_flag("--subdirs", options.subdirs,
                "Search the subdirectories too, before each folder's own files");
  cmd->add_flag("--no-backup", options.noBackup, "Keep no backup copy (Name.~df) of the rewritten files");
  cmd->add_option("--config", options.config,
                  "Settings file with the rules (default: the window's Convert.cfg)");
  cmd->add_option("-j,--jobs", options.jobs, "Files converted at once (default: one per core)")
      ->check(CLI::PositiveNumber);
  cmd->add_flag("-q,--quiet", options.quiet, "No progress line and no summary");
  cmd->add_flag("-n,--dry-run", options.dryRun, "Write nothing; list the files that would change");
  cmd->add_flag("--diff", options.diff, "With --dry-run: a unified diff of each changed form's text");
  cmd->callback([&] {
    action = [&] { return cli::RunConvert(options, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1); };
  });
}

struct DictOptions {
  cli::DictInfoOptions info;
  cli::DictExportOptions exportText;
  cli::DictImportOptions import;
  cli::DictDuplicatesOptions duplicates;
  cli::DictTranslateOptions translate;
};

void AddDict(CLI::App& app, DictOptions& options, Action& action) {
  auto* dict = app.add_subcommand("dict", "Inspect, export, import and use dictionaries (*.lgf)");
  dict->require_subcommand(1);

  auto* info = dict->add_subcommand("info", "Columns, entries and words of a dictionary");
  info->add_option("FILE", options.info.file, "Dictionary file")->required();
  info->callback([&] { action = [&] { return cli::RunDictInfo(options.info, std::cout, std::cerr); }; });

  auto* exp = dict->add_subcommand("export", "Write a dictionary as a text exchange file or a workbook");
  exp->add_option("FILE", options.exportText.file, "Dictionary file")->required();
  exp->add_option("OUT", options.exportText.output,
                  "Output file (.xlsx or .csv: a workbook; a text export keeps an old file as its backup)")
      ->required();
  exp->add_option("--by-language", options.exportText.byLanguage,
                  "Only the entries with a text in this column, in its word order");
  exp->add_flag("--wide", options.exportText.wide, "Write a UTF-16 dictionary stream instead of text");
  exp->add_option("--kind", options.exportText.kind,
                  "Export kind: 1 text, 2 workbook, 3 UTF-16 stream, other text (default: OUT's extension, "
                  ".xlsx or .csv a workbook)");
  exp->callback(
      [&] { action = [&] { return cli::RunDictExport(options.exportText, std::cout, std::cerr); }; });

  auto* imp =
      dict->add_subcommand("import", "Merge text exchange files and workbooks into a dictionary and save it");
  imp->add_option("FILE", options.import.file, "Dictionary file (saved with a backup)")->required();
  imp->add_option("IN", options.import.inputs, "Text exchange files or workbooks (.xlsx, .csv)")->required();
  imp->add_flag("--create", options.import.create, "Start from an empty dictionary when FILE does not exist");
  imp->add_option("--kind", options.import.kind,
                  "Import kind for every IN: 3 workbook, other text (default: each IN's extension)");
  imp->callback([&] { action = [&] { return cli::RunDictImport(options.import, std::cout, std::cerr); }; });

  auto* dup = dict->add_subcommand("duplicates", "Words that a language column holds more than once");
  dup->add_option("FILE", options.duplicates.file, "Dictionary file")->required();
  dup->callback(
      [&] { action = [&] { return cli::RunDictDuplicates(options.duplicates, std::cout, std::cerr); }; });

  auto* tr = dict->add_subcommand("translate", "Translate one word as the program's windows do");
  tr->add_option("FILE", options.translate.file, "Dictionary file")->required();
  tr->add_option("WORD", options.translate.word, "Word to translate")->required();
  tr->add_option("--from", options.translate.from, "Source column name")->required();
  tr->add_option("--to", options.translate.to, "Target column name")->required();
  tr->callback(
      [&] { action = [&] { return cli::RunDictTranslate(options.translate, std::cout, std::cerr); }; });
}

}  // namespace

// The program arguments of the runtime layer are never set from this command line: the
// localisation engine reads its debug switches there, and a file or folder named like one
// must not turn a debug log on.
int main(int argc, char** argv) {
  CLI::App app{"Formwright: batch-edit form files and their dictionaries", "formwright-cli"};
  app.require_subcommand(1);
  Action action;
  cli::TotextOptions totext;
  cli::TobinaryOptions tobinary;
  cli::KindInPlaceOptions totextInPlace, tobinaryInPlace;
  cli::ConvertCommandOptions convert;
  AddTotext(app, totext, totextInPlace, action);
  AddTobinary(app, tobinary, tobinaryInPlace, action);
  AddConvert(app, convert, action);
  DictOptions dict;
  AddDict(app, dict, action);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return cli::kExitUsage;
  }
  std::ios::sync_with_stdio(false);
  return action ? action() : cli::kExitUsage;
}
