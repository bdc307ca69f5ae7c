#pragma once
// Runs the office suite's converter headless, when it is installed, as an outside
// judge of the files we write. Each run gets its own profile folder, so runs never
// share or lock one.

#include <string>

namespace fwtest {

// The converter's path, or an empty string when it is not installed.
std::string OfficeProgram();

// Converts `input` into `outDir` with the given target ("xlsx", or a CSV filter
// string) and optional input filter; returns the path of the file it wrote, or an
// empty string when the conversion failed.
std::string OfficeConvert(const std::string& profileDir, const std::string& input, const std::string& outDir,
                          const std::string& target, const std::string& extension,
                          const std::string& inputFilter = {});

// The CSV filter options for UTF-8 text: comma, double quote, UTF-8, from line 1.
inline const char* kOfficeCsvExport = "csv:Text - txt - csv (StarCalc):44,34,76,1";
inline const char* kOfficeCsvImport = "CSV:44,34,76,1";

}  // namespace fwtest
