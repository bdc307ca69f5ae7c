#pragma once
// Building and inspecting zip packages in tests, straight through libzip, so a test
// can hand-make a workbook part by part and look into a saved one without going
// through the server's own reader.

#include <string>
#include <utility>
#include <vector>

namespace fwtest {

using ZipPart = std::pair<std::string, std::string>;  // name, bytes

void WriteZip(const std::string& path, const std::vector<ZipPart>& parts);
// The bytes of one part; an empty string when the package has no such part.
std::string ReadZipPart(const std::string& path, const std::string& name);

// The XML parts of a minimal workbook with one sheet ("Data"), given the sheet's
// <sheetData> contents and optional shared strings (<si> elements) and styles.
std::vector<ZipPart> MinimalWorkbook(const std::string& sheetData, const std::string& sharedStrings = {},
                                     const std::string& styles = {});

}  // namespace fwtest
