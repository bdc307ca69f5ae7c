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
#ifdef _WIN32
#include "platform/rtl/OsWin32.h"
#endif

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

inline int RunCommandLine(CLI::App& app, Action& action, int argc, char** argv) {
  try {
#ifdef _WIN32
    // The narrow argv is in the ANSI code page; the wide command line holds every name.
    (void)argc;
    (void)argv;
    rtl::win32::InitConsole();
    std::vector<std::string> arguments = rtl::win32::CommandLineArguments();
    if (!arguments.empty()) arguments.erase(arguments.begin());
    std::reverse(arguments.begin(), arguments.end());
    app.parse(arguments);
#else
    app.parse(argc, argv);
#endif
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

}  // namespace cli
