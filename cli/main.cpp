// formwright-cli: builds the command line and hands each subcommand to its command function.
// A new command adds its options struct to this file in an Add... function like those below.

#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>

#include "cli/FormFile.h"
#include "cli/TobinaryCommand.h"
#include "cli/TotextCommand.h"

namespace {

using Action = std::function<int()>;

void AddTotext(CLI::App& app, cli::TotextOptions& options, Action& action) {
  auto* cmd = app.add_subcommand("totext", "Convert a form file to its text form");
  cmd->add_option("FILE", options.input, "Form file (binary, with or without the resource header)")
      ->required();
  cmd->add_option("-o,--output", options.output, "Write the text here instead of standard output");
  cmd->callback([&] { action = [&] { return cli::RunTotext(options, std::cout, std::cerr); }; });
}

void AddTobinary(CLI::App& app, cli::TobinaryOptions& options, Action& action) {
  auto* cmd = app.add_subcommand("tobinary", "Convert a form file to a binary form file");
  cmd->add_option("FILE", options.input, "Form file (text, or binary)")->required();
  cmd->add_option("-o,--output", options.output, "Write the binary here instead of standard output");
  cmd->add_flag("--raw", options.raw, "Write a bare TPF0 stream without the resource header");
  cmd->callback([&] { action = [&] { return cli::RunTobinary(options, std::cout, std::cerr); }; });
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Formwright: batch-edit form files and their dictionaries", "formwright-cli"};
  app.require_subcommand(1);
  Action action;
  cli::TotextOptions totext;
  cli::TobinaryOptions tobinary;
  AddTotext(app, totext, action);
  AddTobinary(app, tobinary, action);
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
