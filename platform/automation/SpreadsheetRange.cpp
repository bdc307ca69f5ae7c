// Worksheets, ranges of cells and their fonts.

#include <limits>

#include "platform/automation/SpreadsheetObjects.h"
#include "platform/rtl/Exceptions.h"

namespace automation {

namespace {

// Both corners are inclusive, so the last row and column are the maxima themselves.
CellRect WholeSheet() {
  return CellRect{1, 1, kMaxRows, kMaxColumns};
}

// A row and a column given as arguments i and i+1, from 1.
void CellArgs(const CallArgs& args, std::size_t i, std::int32_t& row, std::int32_t& col) {
  // Both arguments are converted before either is range checked. Callers use the two outputs
  // without further tests, so this relies on Fail not returning.
  row = args.Integer(i);
  col = args.Integer(i + 1);
  if (row < 1 || row > kMaxRows) args.Fail("row " + std::to_string(row) + " is out of range");
  if (col < 1 || col > kMaxColumns) args.Fail("column " + std::to_string(col) + " is out of range");
}

// Walks the rectangle row by row, both ends included. The size is checked before the first call of
// f, so an oversized request changes nothing. The empty() test keeps f from running for an empty
// rectangle, whatever corners it holds.
template <class F>
void ForEachCell(const CellRect& rect, const CallArgs& args, F f) {
  if (rect.area() > kMaxRangeCells)
    args.Fail("a range of more than " + std::to_string(kMaxRangeCells) + " cells cannot be changed at once");
  for (std::int32_t r = rect.row1; r <= rect.row2 && !rect.empty(); ++r)
    for (std::int32_t c = rect.col1; c <= rect.col2; ++c) f(r, c);
}

Variant ToVariant(const CellValue& value) {
  // The case numbers follow the order of the alternatives in CellValue: 1 text, 2 number, 3
  // Boolean. Reordering them there without changing this switch would make std::get throw. An
  // unset cell falls to the default and yields an empty Variant.
  switch (value.index()) {
    case 1:
      return Variant(std::get<std::string>(value));
    case 2:
      return Variant(std::get<double>(value));
    case 3:
      return Variant(std::get<bool>(value));
    default:
      return Variant();
  }
}

}  // namespace

// --- Worksheet ---------------------------------------------------------------------

const std::vector<Object::Member>& Worksheet::Members() const {
  // Built on the first call and shared by all worksheets. The numbers are the fewest and the most
  // arguments a member takes; Cells takes 0 to 2, so its handlers have to refuse a single argument
  // themselves.
  static const std::vector<Member> table =
      MemberTable<Worksheet>()
          .Property("Cells", 0, 2, &Worksheet::GetCells, &Worksheet::PutCells)
          .Property("Columns", 0, 1, &Worksheet::GetColumns)
          .Property("Rows", 0, 1, &Worksheet::GetRows)
          .Property("UsedRange", 0, 0, &Worksheet::GetUsedRange)
          .Property("Name", 0, 0, &Worksheet::GetName, &Worksheet::PutName)
          .Property("Index", 0, 0, &Worksheet::GetIndex)
          .Build();
  return table;
}

Variant Worksheet::GetCells(const CallArgs& args) {
  if (args.size() == 0)
    return Variant(std::make_shared<Range>(app_, book_, sheet_, WholeSheet(), Range::View::Cells));
  if (args.size() != 2) args.Fail("takes a row and a column");
  std::int32_t row, col;
  CellArgs(args, 0, row, col);
  return Variant(
      std::make_shared<Range>(app_, book_, sheet_, CellRect{row, col, row, col}, Range::View::Cells));
}

// Assigns to Cells(2, 3) without making a Range object; the value goes through the same conversion
// as one put on Range.Value.
void Worksheet::PutCells(const CallArgs& args, const Variant& value) {
  if (args.size() != 2) args.Fail("takes a row and a column when it is set");
  std::int32_t row, col;
  CellArgs(args, 0, row, col);
  Range::StoreValue(*sheet_, row, col, value, args);
}

Variant Worksheet::GetColumns(const CallArgs& args) {
  // Starts from the whole sheet and narrows only the columns: Columns(3) covers rows 1 to kMaxRows
  // of column 3, and its Count is 1.
  CellRect rect = WholeSheet();
  if (args.size() == 1) {
    std::int32_t col = args.Integer(0);
    if (col < 1 || col > kMaxColumns) args.Fail("column " + std::to_string(col) + " is out of range");
    rect.col1 = rect.col2 = col;
  }
  return Variant(std::make_shared<Range>(app_, book_, sheet_, rect, Range::View::Columns));
}

Variant Worksheet::GetRows(const CallArgs& args) {
  CellRect rect = WholeSheet();
  if (args.size() == 1) {
    std::int32_t row = args.Integer(0);
    if (row < 1 || row > kMaxRows) args.Fail("row " + std::to_string(row) + " is out of range");
    rect.row1 = rect.row2 = row;
  }
  return Variant(std::make_shared<Range>(app_, book_, sheet_, rect, Range::View::Rows));
}

Variant Worksheet::GetUsedRange(const CallArgs&) {
  // The rectangle is taken once and not followed, so cells filled later outside it do not join
  // this range.
  return Variant(std::make_shared<Range>(app_, book_, sheet_, sheet_->UsedRange(), Range::View::Cells));
}

Variant Worksheet::GetName(const CallArgs&) {
  return Variant(sheet_->name());
}

void Worksheet::PutName(const CallArgs& args, const Variant& value) {
  std::string name = value.AsString();
  // A name has 1 to 31 characters, counted by Utf8Length and not in bytes, and none of the listed
  // characters. The old name stays when the check fails.
  if (name.empty() || Utf8Length(name) > 31 || name.find_first_of("[]:*?/\\") != std::string::npos)
    args.Fail("\"" + name + "\" is not a valid sheet name");
  sheet_->setName(std::move(name));
}

Variant Worksheet::GetIndex(const CallArgs&) {
  // Compares pointers, not names, and counts from 1, so the first sheet in the vector has index 1.
  // A sheet the workbook does not list gives an empty Variant.
  for (std::size_t i = 0; i < book_->sheets.size(); ++i)
    if (book_->sheets[i] == sheet_) return Variant(static_cast<int>(i + 1));
  return Variant();
}

// --- Range -------------------------------------------------------------------------

const std::vector<Object::Member>& Range::Members() const {
  static const std::vector<Member> table =
      MemberTable<Range>()
          .Property("Value", 0, 0, &Range::GetValue, &Range::PutValue)
          .Property("Text", 0, 0, &Range::GetText)
          .Property("Font", 0, 0, &Range::GetFont)
          .Property("Cells", 2, 2, &Range::GetCells)
          .Property("Columns", 0, 1, &Range::GetColumns)
          .Property("Rows", 0, 1, &Range::GetRows)
          .Property("Count", 0, 0, &Range::GetCount)
          .Property("Row", 0, 0, &Range::GetRow)
          .Property("Column", 0, 0, &Range::GetColumn)
          .Property("EntireColumn", 0, 0, &Range::GetEntireColumn)
          .Property("EntireRow", 0, 0, &Range::GetEntireRow)
          .Method("AutoFit", 0, 0, &Range::AutoFit)
          .Property("ColumnWidth", 0, 0, &Range::GetColumnWidth, &Range::PutColumnWidth)
          .Method("Select", 0, 0, &Range::Select)
          .Build();
  return table;
}

Variant Range::Make(CellRect rect, View view) const {
  return Variant(std::make_shared<Range>(app_, book_, sheet_, rect, view));
}

void Range::StoreValue(Sheet& sheet, std::int32_t row, std::int32_t col, const Variant& value,
                       const CallArgs& args) {
  // An object stands for its default value, so assigning Cells(1, 1) to another cell copies what
  // it holds. A range of several cells has no single value and raises here, before this cell is
  // touched.
  Variant v = value.IsObject() ? value.AsObject()->DefaultValue() : value;
  CellValue cell;
  switch (v.kind()) {
    case Variant::Kind::Integer:
    case Variant::Kind::Double:
      // Both numeric kinds share one stored form, so the integer 7 is kept as 7.0 and reads back
      // as a double.
      cell = v.AsDouble();
      break;
    case Variant::Kind::Boolean:
      cell = v.AsBoolean();
      break;
    case Variant::Kind::String: {
      // Text stays text: "007" is not turned into the number 7.
      std::string text = v.AsString();
      if (Utf8Length(text) > kMaxCellChars)
        args.Fail("a cell holds at most " + std::to_string(kMaxCellChars) + " characters");
      cell = std::move(text);
      break;
    }
    default:
      // Other kinds, such as an empty Variant, leave the value unset, and that unset value
      // replaces what the cell held.
      break;
  }
  sheet.SetValue(row, col, std::move(cell));
}

Variant Range::DefaultValue() {
  return Get("Value");
}

Variant Range::GetValue(const CallArgs& args) {
  // An empty range has no cell either, so it is refused here before its corners are used for the
  // lookup.
  if (rect_.area() != 1) args.Fail("only the value of a single cell can be read");
  const Cell* cell = sheet_->Find(rect_.row1, rect_.col1);
  return cell ? ToVariant(cell->value) : Variant();
}

void Range::PutValue(const CallArgs& args, const Variant& value) {
  // StoreValue converts the value anew for each cell, so an object is read once per cell. A text
  // over the length limit already fails at the first cell, before anything is stored.
  ForEachCell(rect_, args, [&](std::int32_t r, std::int32_t c) { StoreValue(*sheet_, r, c, value, args); });
}

Variant Range::GetText(const CallArgs& args) {
  if (rect_.area() != 1) args.Fail("only the text of a single cell can be read");
  const Cell* cell = sheet_->Find(rect_.row1, rect_.col1);
  // A cell with no entry gives an empty string here, where Value gives an empty Variant.
  return Variant(cell ? CellText(cell->value) : std::string());
}

Variant Range::GetFont(const CallArgs&) {
  return Variant(std::make_shared<Font>(app_, book_, sheet_, rect_));
}

Variant Range::GetCells(const CallArgs& args) {
  std::int32_t row, col;
  CellArgs(args, 0, row, col);
  // Positions count from the range's top left cell: in a range starting at row 2, column 2,
  // Cells(3, 1) is row 4, column 2. The result may lie outside the range but not outside the
  // sheet. CellArgs has ruled out values below 1, so only the upper limits are left to test.
  std::int64_t r = std::int64_t(rect_.row1) + row - 1, c = std::int64_t(rect_.col1) + col - 1;
  if (r > kMaxRows || c > kMaxColumns) args.Fail("the cell lies outside the sheet");
  return Make(CellRect{std::int32_t(r), std::int32_t(c), std::int32_t(r), std::int32_t(c)}, View::Cells);
}

Variant Range::GetColumns(const CallArgs& args) {
  if (args.size() == 0) return Make(rect_, View::Columns);
  // Counts from the range's first column and may step outside the range: if that is column 3,
  // Columns(2) is column 4 and Columns(0) is column 2. The argument is not bounded yet, so the sum
  // is made in 64 bits to keep it from overflowing.
  std::int64_t c = std::int64_t(rect_.col1) + args.Integer(0) - 1;
  if (c < 1 || c > kMaxColumns) args.Fail("column " + std::to_string(args.Integer(0)) + " is out of range");
  CellRect rect = rect_;
  rect.col1 = rect.col2 = std::int32_t(c);
  // Without this a column of an empty range could be empty too; reduced to its first row, it is
  // one cell.
  if (rect_.empty()) rect.row2 = rect.row1;
  return Make(rect, View::Columns);
}

Variant Range::GetRows(const CallArgs& args) {
  if (args.size() == 0) return Make(rect_, View::Rows);
  std::int64_t r = std::int64_t(rect_.row1) + args.Integer(0) - 1;
  if (r < 1 || r > kMaxRows) args.Fail("row " + std::to_string(args.Integer(0)) + " is out of range");
  CellRect rect = rect_;
  rect.row1 = rect.row2 = std::int32_t(r);
  // The counterpart of the step in GetColumns: a row taken from an empty range is one cell wide.
  if (rect_.empty()) rect.col2 = rect.col1;
  return Make(rect, View::Rows);
}

Variant Range::GetCount(const CallArgs& args) {
  // Kept in 64 bits until the check, because the cell count of a large range may not fit the
  // 32-bit integer returned.
  std::int64_t n = view_ == View::Rows ? rect_.rows() : view_ == View::Columns ? rect_.cols() : rect_.area();
  if (n > std::numeric_limits<std::int32_t>::max()) args.Fail("the range holds too many cells to count");
  return Variant(static_cast<int>(n));
}

Variant Range::GetRow(const CallArgs&) {
  return Variant(static_cast<int>(rect_.row1));
}
Variant Range::GetColumn(const CallArgs&) {
  return Variant(static_cast<int>(rect_.col1));
}

Variant Range::GetEntireColumn(const CallArgs&) {
  CellRect rect = rect_;
  // Rows 2 to 5 of columns 3 and 4 count as 8 cells; stretched to full height under the Columns
  // view, they count as 2 columns.
  rect.row1 = 1, rect.row2 = kMaxRows;
  return Make(rect, View::Columns);
}

Variant Range::GetEntireRow(const CallArgs&) {
  CellRect rect = rect_;
  rect.col1 = 1, rect.col2 = kMaxColumns;
  return Make(rect, View::Rows);
}

Variant Range::AutoFit(const CallArgs& args) {
  // A full-height range passes in any view, as Worksheet.Cells without arguments does. A Columns
  // view of a few rows passes too, and the call hands on only column numbers, so the fit is not
  // limited to those rows.
  bool wholeColumns = rect_.row1 == 1 && rect_.row2 == kMaxRows;
  if (view_ != View::Columns && !wholeColumns)
    args.Fail("only columns can be fitted (use Columns or EntireColumn)");
  if (!rect_.empty()) sheet_->AutoFitColumns(rect_.col1, rect_.col2);
  return Variant();
}

Variant Range::GetColumnWidth(const CallArgs&) {
  // The columns of a range may differ in width; the first one speaks for all.
  return Variant(sheet_->ColumnWidth(rect_.col1));
}

void Range::PutColumnWidth(const CallArgs& args, const Variant& value) {
  double width;
  try {
    width = value.AsDouble();
  } catch (const rtl::EOleError& e) {
    args.Fail(std::string("value: ") + e.what());
  }
  // Written as a negated range test so that NaN, which fails both comparisons, is refused as well.
  // It comes before the loop, so a bad width changes no column.
  if (!(width >= 0 && width <= kMaxColumnWidth)) args.Fail("a width lies between 0 and 255");
  for (std::int32_t c = rect_.col1; c <= rect_.col2 && !rect_.empty(); ++c) sheet_->SetColumnWidth(c, width);
}

Variant Range::Select(const CallArgs&) {
  // An empty range has nothing to select, so the sheet's top left cell is selected instead.
  sheet_->setSelection(rect_.empty() ? CellRect{1, 1, 1, 1} : rect_);
  return Variant();
}

// --- Font --------------------------------------------------------------------------

const std::vector<Object::Member>& Font::Members() const {
  static const std::vector<Member> table =
      MemberTable<Font>()
          .Property("Bold", 0, 0, &Font::GetBold, &Font::PutBold)
          .Property("Italic", 0, 0, &Font::GetItalic, &Font::PutItalic)
          .Property("Underline", 0, 0, &Font::GetUnderline, &Font::PutUnderline)
          .Property("Color", 0, 0, &Font::GetColor, &Font::PutColor)
          .Build();
  return table;
}

// The font a range reports is that of its first cell.
CellFont Font::First() const {
  // An empty range is caught before the lookup; like a cell with no entry, it reports the default
  // font.
  const Cell* cell = rect_.empty() ? nullptr : sheet_->Find(rect_.row1, rect_.col1);
  return cell ? cell->font : CellFont{};
}

template <class F>
void Font::Change(const CallArgs& args, F change) {
  ForEachCell(rect_, args, [&](std::int32_t r, std::int32_t c) {
    // The whole font is read, changed in one attribute and written back, so setting Bold keeps the
    // italic, underline and colour settings. A cell with no entry starts from the default font.
    const Cell* cell = sheet_->Find(r, c);
    CellFont font = cell ? cell->font : CellFont{};
    change(font);
    sheet_->SetFont(r, c, font);
  });
}

Variant Font::GetBold(const CallArgs&) {
  return Variant(First().bold);
}
void Font::PutBold(const CallArgs& args, const Variant& value) {
  // Converted once, ahead of the loop, so a bad value raises before any font is changed.
  bool on = ValueAsBoolean(args, value);
  Change(args, [on](CellFont& f) { f.bold = on; });
}

Variant Font::GetItalic(const CallArgs&) {
  return Variant(First().italic);
}
void Font::PutItalic(const CallArgs& args, const Variant& value) {
  bool on = ValueAsBoolean(args, value);
  Change(args, [on](CellFont& f) { f.italic = on; });
}

Variant Font::GetUnderline(const CallArgs&) {
  return Variant(First().underline);
}
void Font::PutUnderline(const CallArgs& args, const Variant& value) {
  // A Boolean, or the style numbers of the interface: 2 single, -4142 none.
  bool on;
  if (value.kind() == Variant::Kind::Integer || value.kind() == Variant::Kind::Double) {
    std::int32_t style = ValueAsInteger(args, value);
    // The number 1 is refused although the Boolean True is accepted. GetUnderline answers with a
    // Boolean whichever form was put.
    if (style != 2 && style != -4142)
      args.Fail("underline style " + std::to_string(style) + " is not supported");
    on = style == 2;
  } else {
    on = ValueAsBoolean(args, value);
  }
  Change(args, [on](CellFont& f) { f.underline = on; });
}

Variant Font::GetColor(const CallArgs&) {
  // A font with no colour reads as 0, the same as one whose colour was set to 0.
  return Variant(static_cast<int>(First().color.value_or(0)));
}
void Font::PutColor(const CallArgs& args, const Variant& value) {
  std::int32_t color = ValueAsInteger(args, value);
  // The limit is 24 bits, so 16777215 is the largest colour accepted.
  if (color < 0 || color > 0xFFFFFF) args.Fail("colour " + std::to_string(color) + " is out of range");
  Change(args, [color](CellFont& f) { f.color = color; });
}

}  // namespace automation
