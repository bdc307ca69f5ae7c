// The file-name front of the workbook formats, and the comma separated text format:
// UTF-8, fields separated by commas, records by CR LF; a field that holds a comma, a
// quote, a line break or blanks at either end is quoted, with quotes doubled. Every
// field reads back as text; an empty field is an empty cell.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StagedFile.h"

namespace automation {

bool IsCsvName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& ch : ext)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return ext == ".csv";
}

std::shared_ptr<WorkbookData> ReadWorkbook(const std::string& path, const ReadLimits& limits) {
  return IsCsvName(path) ? ReadCsv(path, limits) : ReadXlsx(path, limits);
}

void WriteWorkbook(const WorkbookData& book, const std::string& path) {
  if (!IsCsvName(path)) return WriteXlsx(book, path);
  if (book.sheets.empty()) throw rtl::EOleError("Workbook \"" + path + "\" cannot be saved: it has no sheet");
  WriteCsv(*book.sheets.front(), path);
}

namespace {

bool NeedsQuotes(const std::string& field) {
  if (field.empty()) return false;
  return field.find_first_of(",\"\r\n") != std::string::npos || field.front() == ' ' || field.back() == ' ';
}

}  // namespace

void WriteCsv(const Sheet& sheet, const std::string& path) {
  std::string out;
  CellRect used = sheet.UsedRange();
  // The text has no place for an offset: it starts at the first row and column.
  for (std::int32_t r = 1; !used.empty() && r <= used.row2; ++r) {
    for (std::int32_t c = 1; c <= used.col2; ++c) {
      if (c > 1) out += ',';
      const Cell* cell = sheet.Find(r, c);
      std::string field = cell ? CellText(cell->value) : std::string();
      if (!NeedsQuotes(field)) {
        out += field;
        continue;
      }
      out += '"';
      for (char ch : field) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      out += '"';
    }
    out += "\r\n";
  }
  try {
    rtl::ReplaceFile(path, out);
  } catch (const rtl::EStagedWriteError& e) {
    throw rtl::EOleError("Workbook \"" + path + "\" cannot be saved: " + e.Reason());
  }
}

std::shared_ptr<WorkbookData> ReadCsv(const std::string& path, const ReadLimits& limits) {
  auto fail = [&](const std::string& what) -> void {
    throw rtl::EOleError("Workbook \"" + path + "\": " + what);
  };
  std::ifstream file(path, std::ios::binary);
  // A folder opens as a stream on Linux and reads as nothing: it is no workbook either.
  std::error_code ignored;
  if (!file || std::filesystem::is_directory(path, ignored)) fail("the file cannot be opened");
  std::string data;
  char buffer[65536];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    data.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (data.size() > limits.maxPartBytes)
      fail("it exceeds " + std::to_string(limits.maxPartBytes) + " bytes");
  }
  std::size_t i = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;

  auto book = std::make_shared<WorkbookData>();
  auto sheet = std::make_shared<Sheet>(std::filesystem::path(path).stem().string());
  std::int32_t row = 1, col = 1, lastCol = 0;
  auto store = [&](std::string field) {
    if (row > kMaxRows || col > kMaxColumns) fail("it holds more rows or columns than a sheet has");
    if (!field.empty()) {
      lastCol = std::max(lastCol, col);
      if (std::int64_t(row) * lastCol > limits.maxUsedCells)
        fail("its used range exceeds " + std::to_string(limits.maxUsedCells) + " cells");
      sheet->SetValue(row, col, std::move(field));
    }
  };
  while (i < data.size()) {
    std::string field;
    if (data[i] == '"') {
      ++i;
      for (;;) {
        if (i >= data.size()) fail("a quoted field in row " + std::to_string(row) + " is not closed");
        if (data[i] == '"') {
          if (i + 1 < data.size() && data[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += data[i++];
      }
    }
    while (i < data.size() && data[i] != ',' && data[i] != '\r' && data[i] != '\n') field += data[i++];
    store(std::move(field));
    if (i >= data.size()) break;
    if (data[i] == ',') {
      ++col, ++i;
      if (i == data.size()) store({});
      continue;
    }
    i += (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
    ++row, col = 1;
  }
  book->sheets.push_back(std::move(sheet));
  book->fullName = path;
  return book;
}

}  // namespace automation
