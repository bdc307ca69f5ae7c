#include "localiser/DebugLog.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Program.h"

rtl::TStringList* LoggedLines = nullptr;

void CreateLoggedLines() {
  if (LoggedLines != nullptr) return;
  LoggedLines = new rtl::TStringList();
  LoggedLines->SetDuplicates(rtl::dupAccept);
}

void ReleaseLoggedLines() {
  delete LoggedLines;
  LoggedLines = nullptr;
}

bool AlreadyLogged(const std::string& line) {
  return LoggedLines != nullptr && LoggedLines->IndexOf(line) != -1;
}

std::string DebugLogFileName() {
  return rtl::WritePathBesideExecutable("LRDebug.log");
}

void WriteDebugLog(const std::vector<std::string>& lines) {
  const std::string name = DebugLogFileName();
  rtl::TFile file;
  if (const int error = rtl::fs::OpenForAppending(name, file))
    throw rtl::EFOpenError("Cannot open file \"" + name + "\". " + rtl::ErrorText(error));
  for (const std::string& line : lines) {
    // Unbuffered: each line reaches the file before it counts as logged.
    if (const int error = rtl::fs::WriteAll(file, line + "\r\n"))
      throw rtl::EWriteError("Cannot write file \"" + name + "\". " + rtl::ErrorText(error));
    if (LoggedLines != nullptr) LoggedLines->Add(line);
  }
}
