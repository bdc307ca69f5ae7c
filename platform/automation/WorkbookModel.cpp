/*
 * Keeps each sheet as sparse maps, cells under row and column and widths under the column. The
 * setters drop a cell once it has neither a value nor a font of its own, and UsedRange relies on
 * that, taking the extent of whatever the map holds. AutoFitColumns reads the cells and writes the
 * widths. Utf8Length and IsValidUtf8 share one decoder, so they agree on what a well-formed
 * sequence is.
 */
#include "platform/automation/WorkbookModel.h"

#include <algorithm>

#include "platform/automation/Variant.h"

namespace automation {

std::uint32_t ColorToRgb(std::int32_t color) {
  auto c = static_cast<std::uint32_t>(color);
  // Red and blue trade places, green stays and the top byte is dropped: 0x00332211 becomes
  // 0x112233.
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

std::int32_t RgbToColor(std::uint32_t rgb) {
  return static_cast<std::int32_t>(((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu));
}

std::string CellText(const CellValue& value) {
  switch (value.index()) {
    case 1:
      return std::get<std::string>(value);
    case 2:
      return FormatDouble(std::get<double>(value));
    case 3:
      return std::get<bool>(value) ? "True" : "False";
    default:
      return {};
  }
}

const Cell* Sheet::Find(std::int32_t row, std::int32_t col) const {
  auto it = cells_.find({row, col});
  return it == cells_.end() ? nullptr : &it->second;
}

void Sheet::SetValue(std::int32_t row, std::int32_t col, CellValue value) {
  Cell& cell = cells_[{row, col}];
  cell.value = std::move(value);
  // The lookup above creates a missing cell, so a blank write must erase it again or it would
  // count in UsedRange.
  if (cell.IsBlank()) cells_.erase({row, col});
}

void Sheet::SetFont(std::int32_t row, std::int32_t col, const CellFont& font) {
  Cell& cell = cells_[{row, col}];
  cell.font = font;
  if (cell.IsBlank()) cells_.erase({row, col});
}

CellRect Sheet::UsedRange() const {
  if (cells_.empty()) return CellRect{};
  // The edges start inverted, so the first cell sets all four.
  CellRect r{kMaxRows, kMaxColumns, 1, 1};
  for (const auto& [pos, cell] : cells_) {
    r.row1 = std::min(r.row1, pos.first);
    r.row2 = std::max(r.row2, pos.first);
    r.col1 = std::min(r.col1, pos.second);
    r.col2 = std::max(r.col2, pos.second);
  }
  return r;
}

double Sheet::ColumnWidth(std::int32_t col) const {
  auto it = widths_.find(col);
  return it == widths_.end() ? kDefaultColumnWidth : it->second;
}

void Sheet::SetColumnWidth(std::int32_t col, double width) {
  widths_[col] = width;
}

void Sheet::AutoFitColumns(std::int32_t first, std::int32_t last) {
  std::map<std::int32_t, double> widest;
  for (const auto& [pos, cell] : cells_) {
    if (pos.second < first || pos.second > last) continue;
    const std::string text = CellText(cell.value);
    // The longest line counts: a text with line breaks shows one line per row.
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = text.size();
      double chars = static_cast<double>(Utf8Length(text.substr(start, end - start)));
      if (cell.font.bold) chars *= 1.1;
      double& w = widest[pos.second];
      w = std::max(w, chars);
      start = end + 1;
    }
  }
  // Columns whose cells show no text stay at 0 and keep their width; a plain line of 5 characters
  // gives 6.
  for (const auto& [col, chars] : widest)
    if (chars > 0) SetColumnWidth(col, std::min(kMaxColumnWidth, chars + 1.0));
}

std::shared_ptr<WorkbookData> NewWorkbook() {
  auto book = std::make_shared<WorkbookData>();
  book->sheets.push_back(std::make_shared<Sheet>("Sheet1"));
  return book;
}

namespace {

// Length of the UTF-8 sequence that starts at text[i], or 0 when none starts there.
std::size_t SequenceLength(const std::string& text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = byte(i);
  std::size_t n;
  std::uint32_t cp;
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0)
    n = 2, cp = b & 0x1F;
  else if ((b & 0xF0) == 0xE0)
    n = 3, cp = b & 0x0F;
  else if ((b & 0xF8) == 0xF0)
    n = 4, cp = b & 0x07;
  else
    return 0;
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by length, the least code point that needs that many bytes; a longer form than needed,
  // a surrogate or a value past 0x10FFFF is refused.
  static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::size_t Utf8Length(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    std::size_t n = SequenceLength(text, i);
    // A bad byte moves on by one, so the loop ends on any input.
    i += n ? n : 1;
  }
  return count;
}

bool IsValidUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = SequenceLength(text, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

}  // namespace automation
