#pragma once
// The spreadsheet server's workbook in memory: sheets of cells addressed by row and
// column (both from 1), each cell with a value and a font, and the sheet's column
// widths. Texts are bytes; the file formats read and write them as UTF-8.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace automation {

// The grid of the workbook format.
inline constexpr std::int32_t kMaxRows = 1048576;
inline constexpr std::int32_t kMaxColumns = 16384;
// Characters one cell holds at most.
inline constexpr std::size_t kMaxCellChars = 32767;
// Width of a column that was never set or fitted, in characters.
inline constexpr double kDefaultColumnWidth = 8.43;
inline constexpr double kMaxColumnWidth = 255;

struct CellFont {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  // Colour as the automation interface passes it: red in the lowest byte, then green,
  // then blue (0x00BBGGRR). Unset is the automatic colour.
  std::optional<std::int32_t> color;

  bool IsDefault() const { return !bold && !italic && !underline && !color; }
  bool operator==(const CellFont&) const = default;
  // clang-tidy 14 reports the literal 0 of the defaulted <=> it writes itself.
  // NOLINTNEXTLINE(modernize-use-nullptr)
  auto operator<=>(const CellFont&) const = default;
};

// 0x00BBGGRR as used by the automation interface, to 0xRRGGBB as files store it.
std::uint32_t ColorToRgb(std::int32_t color);
std::int32_t RgbToColor(std::uint32_t rgb);

using CellValue = std::variant<std::monostate, std::string, double, bool>;

struct Cell {
  CellValue value;
  CellFont font;
  bool IsBlank() const { return value.index() == 0 && font.IsDefault(); }
};

// The value as the cell shows it: numbers in their shortest form, "True"/"False".
std::string CellText(const CellValue& value);

// A block of cells, rows and columns inclusive; empty when it holds no cell.
struct CellRect {
  std::int32_t row1 = 1, col1 = 1, row2 = 0, col2 = 0;
  bool empty() const { return row2 < row1 || col2 < col1; }
  std::int64_t rows() const { return empty() ? 0 : std::int64_t(row2) - row1 + 1; }
  std::int64_t cols() const { return empty() ? 0 : std::int64_t(col2) - col1 + 1; }
  std::int64_t area() const { return rows() * cols(); }
};

class Sheet {
 public:
  explicit Sheet(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  const Cell* Find(std::int32_t row, std::int32_t col) const;
  // Sets a value, keeping the cell's font; an empty value with the default font
  // removes the cell.
  void SetValue(std::int32_t row, std::int32_t col, CellValue value);
  void SetFont(std::int32_t row, std::int32_t col, const CellFont& font);
  const std::map<std::pair<std::int32_t, std::int32_t>, Cell>& cells() const { return cells_; }

  // The smallest block holding every cell with a value or a font of its own; empty
  // when the sheet has none.
  CellRect UsedRange() const;

  double ColumnWidth(std::int32_t col) const;
  void SetColumnWidth(std::int32_t col, double width);
  const std::map<std::int32_t, double>& columnWidths() const { return widths_; }
  // Widens or narrows each column from first to last to its longest line of text: one
  // unit per character, a tenth more for bold text, plus one unit of margin, at most
  // kMaxColumnWidth; a column without text keeps its width.
  void AutoFitColumns(std::int32_t first, std::int32_t last);

  const CellRect& selection() const { return selection_; }
  void setSelection(const CellRect& rect) { selection_ = rect; }

 private:
  std::string name_;
  std::map<std::pair<std::int32_t, std::int32_t>, Cell> cells_;
  std::map<std::int32_t, double> widths_;
  CellRect selection_{1, 1, 1, 1};
};

struct WorkbookData {
  std::vector<std::shared_ptr<Sheet>> sheets;
  std::string fullName;  // the file it was opened from or saved to; empty for a new one
  std::string title;     // the name of a workbook that has no file yet ("Book1")
  bool closed = false;
};

// A new workbook as "Add" makes it: one empty sheet.
std::shared_ptr<WorkbookData> NewWorkbook();

// Characters in a UTF-8 text (bytes that are not valid UTF-8 count one each).
std::size_t Utf8Length(const std::string& text);
bool IsValidUtf8(const std::string& text);

}  // namespace automation
