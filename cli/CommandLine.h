#pragma once
// What the two command-line programs (formwright-cli and the dictionary program it hands
// "dict" to) share around CLI11: messages of the form "<command>: <reason>", the parse, the
// run of the chosen command, and a failed write of standard output as a failure. Included
// only by the programs' main files, which alone include CLI11.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>

#include "cli/FormFile.h"
#include "platform/rtl/FileSystem.h"
#include "platform/streaming/FormEncoding.h"

namespace cli {

using Action = std::function<int()>;

inline void SetUpCommandLine(CLI::App& app) {
  app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
    std::string name = failed ? failed->get_name() : std::string();
    for (const CLI::App* p = failed ? failed->get_parent() : nullptr; p; p = p->get_parent())
      name = p->get_name() + (name.empty() ? "" : " " + name);
    return (name.empty() ? std::string("formwright-cli") : name) + ": " + OneLine(e.what()) +
           "\nRun with --help for more information.\n";
  });
}

// --dfm-encoding: the strings of the form designer's files (.dfm) are ANSI or UTF-8 (.lfm
// files are UTF-8 always); and, with `lineEnds`, --line-ends: those of a text made from a
// binary (a rewritten text keeps its own). Both are settings of the whole run.
inline void AddFormEncodingOptions(CLI::App* cmd, bool lineEnds) {
  cmd->add_option_function<std::string>(
         "--dfm-encoding",
         [](const std::string& v) {
           streaming::SetDesignerFormsEncoding(v == "utf8" ? streaming::TextEncoding::Utf8
                                                           : streaming::TextEncoding::Ansi);
         },
         "Strings of the .dfm forms: ansi (the code page; default) or utf8 (.lfm forms are UTF-8 always)")
      ->check(CLI::IsMember({"ansi", "utf8"}))
      ->type_name("ENCODING");
  if (!lineEnds) return;
  cmd->add_option_function<std::string>(
         "--line-ends", [](const std::string& v) { streaming::SetNewTextLineEnd(v == "lf" ? "\n" : "\r\n"); },
         "Line ends of a text made from a binary: crlf or lf (default: the designer's, CR LF for .dfm, LF "
         "for "
         ".lfm); a text that is rewritten keeps its own")
      ->check(CLI::IsMember({"crlf", "lf"}))
      ->type_name("crlf|lf");
}

// Runs the command the arguments chose (a usage error when none), then flushes standard
// output. The programs' main functions call it after the parse, and formwright-cli also for
// the commands it runs without one (main.cpp).
inline int RunChosenCommand(const Action& action) {
  std::ios::sync_with_stdio(false);
  int code = action ? action() : kExitUsage;
  // Output that never reached its file (a full disk, a closed pipe) is a failure.
  // A command that saw its own write fail has said so already.
  const bool reported = !std::cout.good() && code != kExitOk;
  try {
    FlushStandardOutput(std::cout);
  } catch (const EOutputError& e) {
    if (!reported) ReportError(std::cerr, e.Output(), e.what());
    if (code == kExitOk) code = kExitFailure;
  }
  return code;
}

inline int RunCommandLine(CLI::App& app, Action& action, int argc, char** argv) {
  try {
    // The arguments as the system holds them (on Windows the wide command line: the narrow
    // argv loses what the ANSI code page cannot hold), CLI11's order being the last first.
    rtl::fs::SetUpStandardStreams();
    std::vector<std::string> arguments = rtl::fs::ProgramArguments(argc, argv);
    if (!arguments.empty()) arguments.erase(arguments.begin());
    std::reverse(arguments.begin(), arguments.end());
    app.parse(arguments);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitUsage;
  }
  return RunChosenCommand(action);
}

}  // namespace cli
