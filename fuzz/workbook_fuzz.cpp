// The workbook readers (.xlsx and comma separated text) on a file of any content. A
// workbook that reads is then saved and read again, and must come back with the same
// cells: an import followed by an export must not lose what was read.
//
// Mutating a zip archive mostly breaks its checksums, so an input that does not start
// like an archive is taken as a list of parts ("@@ name" on a line of its own, then the
// part's bytes) and packed into a real archive first; that way the mutations reach the
// XML of the parts. Every input is also read as comma separated text.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <zip.h>

#include "fuzz/FuzzSupport.h"
#include "platform/automation/WorkbookFiles.h"

namespace {

bool sameValue(const automation::CellValue& a, const automation::CellValue& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    return std::memcmp(x, &y, sizeof y) == 0 || (std::isnan(*x) && std::isnan(y));
  }
  return a == b;
}

void walk(const automation::WorkbookData& book) {
  for (const auto& sheet : book.sheets) {
    const automation::CellRect used = sheet->UsedRange();
    for (const auto& [where, cell] : sheet->cells()) {
      if (where.first < used.row1 || where.first > used.row2 || where.second < used.col1 ||
          where.second > used.col2)
        fuzz::fail("a cell lies outside the used range");
      automation::CellText(cell.value);
    }
  }
}

// The cells that carry something: an empty text with the default font shows the same as
// no cell, and the writer leaves it out.
std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, const automation::Cell*>> shown(
    const automation::Sheet& sheet) {
  std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, const automation::Cell*>> out;
  for (const auto& [where, cell] : sheet.cells()) {
    const auto* text = std::get_if<std::string>(&cell.value);
    if (!(text && text->empty() && cell.font.IsDefault())) out.emplace_back(where, &cell);
  }
  return out;
}

void compare(const automation::WorkbookData& a, const automation::WorkbookData& b) {
  if (a.sheets.size() != b.sheets.size()) fuzz::fail("the saved workbook has another number of sheets");
  for (std::size_t s = 0; s < a.sheets.size(); ++s) {
    // Names the format cannot hold are replaced on saving ("Sheet2"), so only cells count.
    const auto ca = shown(*a.sheets[s]);
    const auto cb = shown(*b.sheets[s]);
    if (ca.size() != cb.size()) fuzz::fail("the saved sheet has another number of cells");
    for (std::size_t k = 0; k < ca.size(); ++k) {
      if (ca[k].first != cb[k].first) fuzz::fail("a cell moved on saving");
      if (!sameValue(ca[k].second->value, cb[k].second->value)) fuzz::fail("a cell value changed on saving");
      if (!(ca[k].second->font == cb[k].second->font)) fuzz::fail("a cell font changed on saving");
    }
  }
}

// Packs "@@ name\n" sections into an archive of stored (uncompressed) parts.
void pack(const std::string& input, const std::string& path) {
  std::remove(path.c_str());  // an empty or failed archive leaves no file behind
  int code = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!zip) fuzz::fail("cannot create an archive");
  std::size_t at = input.rfind("@@ ", 0) == 0 ? 0 : input.find("\n@@ ");
  if (at != std::string::npos && at != 0) ++at;
  while (at != std::string::npos) {
    const std::size_t nameEnd = input.find('\n', at);
    const std::string name =
        input.substr(at + 3, nameEnd == std::string::npos ? std::string::npos : nameEnd - at - 3);
    const std::size_t body = nameEnd == std::string::npos ? input.size() : nameEnd + 1;
    std::size_t next = input.find("\n@@ ", body > 0 ? body - 1 : 0);
    // An empty part: the newline ending the name line also starts the next one.
    const std::size_t bodyEnd = next == std::string::npos ? input.size() : std::max(next, body);
    if (next != std::string::npos) ++next;
    zip_source_t* src = zip_source_buffer(zip, input.data() + body, bodyEnd - body, 0);
    const zip_int64_t index = src ? zip_file_add(zip, name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src) zip_source_free(src);
    } else {
      zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    at = next;
  }
  if (zip_close(zip) != 0) zip_discard(zip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchDir dir;
  const std::string input(fuzz::bytes(data, size));
  for (const char* name : {"book.xlsx", "book.csv"}) {
    const bool xlsx = std::string(name) == "book.xlsx";
    std::string path;
    if (xlsx && input.rfind("PK", 0) != 0) {
      path = dir.file(name);
      pack(input, path);
    } else {
      path = dir.write(name, input);
    }
    std::shared_ptr<automation::WorkbookData> book;
    if (!fuzz::expectOwnErrors([&] { book = automation::ReadWorkbook(path); })) continue;
    walk(*book);
    const std::string saved = dir.file(std::string("saved-") + name);
    if (!fuzz::expectOwnErrors([&] { automation::WriteWorkbook(*book, saved); })) continue;
    auto again = automation::ReadWorkbook(saved);
    if (xlsx) compare(*book, *again);
  }
  return 0;
}
