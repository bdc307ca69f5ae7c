#pragma once
// The debug log and the lines it received in this run.
//
// "LRDebug.log" lives beside the executable when that folder can be written (a log in
// the per-user folder does not change that), else in the per-user folder, and grows
// across runs; every line ends with CR LF. LoggedLines remembers every line written in
// this run, so that a missing word is reported once.

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

// Unsorted, duplicates accepted, IndexOf ignoring letter case. Null until
// CreateLoggedLines runs at the start of the localisation unit.
extern rtl::TStringList* LoggedLines;
void CreateLoggedLines();
void ReleaseLoggedLines();

// True when LoggedLines holds the line, ignoring letter case.
bool AlreadyLogged(const std::string& line);

// Full name of the debug log file.
std::string DebugLogFileName();

// Appends the lines to the debug log, each also to LoggedLines once it has been
// written. The file is closed also when writing fails; the error then propagates
// (rtl::EFOpenError when the file cannot be opened, rtl::EWriteError when a line cannot
// be written) and the lines written before stay in the file and in LoggedLines.
void WriteDebugLog(const std::vector<std::string>& lines);
