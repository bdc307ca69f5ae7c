/*
 * Appends report lines to the log file and remembers them for this run. Callers ask AlreadyLogged
 * first to avoid repeating a report. Outside the span from CreateLoggedLines to
 * ReleaseLoggedLines, lines still reach the file, but AlreadyLogged answers false.
 */
#include "localiser/DebugLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Program.h"
#ifdef _WIN32
#include "platform/rtl/OsWin32.h"
#endif

rtl::TStringList* LoggedLines = nullptr;

void CreateLoggedLines() {
  if (LoggedLines != nullptr) return;
  LoggedLines = new rtl::TStringList();
  LoggedLines->SetDuplicates(rtl::dupAccept);
}

void ReleaseLoggedLines() {
  delete LoggedLines;
  // Null again, so that a later CreateLoggedLines makes a new, empty list.
  LoggedLines = nullptr;
}

bool AlreadyLogged(const std::string& line) {
  return LoggedLines != nullptr && LoggedLines->IndexOf(line) != -1;
}

std::string DebugLogFileName() {
  return rtl::WritePathBesideExecutable("LRDebug.log");
}

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

void WriteDebugLog(const std::vector<std::string>& lines) {
  const std::string name = DebugLogFileName();
#ifdef _WIN32
  std::unique_ptr<std::FILE, FileCloser> file(rtl::win32::OpenStdioFile(name, "ab"));
#else
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(name.c_str(), "ab"));
#endif
  if (!file) throw rtl::EFOpenError("Cannot open file \"" + name + "\". " + std::strerror(errno));
  for (const std::string& line : lines) {
    // The file is opened in binary mode because Windows text mode would expand the LF again,
    // giving CR CR LF.
    const std::string bytes = line + "\r\n";
    // Unbuffered in effect: each line reaches the file before it counts as logged.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0)
      throw rtl::EWriteError("Cannot write file \"" + name + "\". " + std::strerror(errno));
    if (LoggedLines != nullptr) LoggedLines->Add(line);
  }
}
