#pragma once
// The in-process spreadsheet server, registered as "Excel.Application". Its objects:
//
//   Application  Workbooks, ActiveWorkbook, ActiveSheet, Quit, DisplayAlerts, Visible
//   Workbooks    Add, Open(file), Count, Item(index or name), Close
//   Workbook     Worksheets/Sheets([index or name]), ActiveSheet, SaveAs(file), Save,
//                Close([save changes], [file]), Name, FullName
//   Sheets       Count, Item(index or name)
//   Worksheet    Cells([row, col]) (get, and put of a cell's value), Columns([col]),
//                Rows([row]), UsedRange, Name, Index
//   Range        Value, Text, Font, Cells(row, col), Columns([i]), Rows([i]), Count,
//                Row, Column, EntireColumn, EntireRow, AutoFit, ColumnWidth, Select
//   Font         Bold, Italic, Underline, Color (red in the lowest byte)
//
// A range is a block of cells seen as cells, rows or columns; Count counts what it is
// seen as (Columns(...).Count counts columns). The used range of a sheet is the block
// from its first to its last cell that has a value or a font of its own, wherever it
// starts; a sheet without such a cell has a used range of no rows and no columns.
// Texts are bytes, saved and read as UTF-8. After Quit, and on a closed workbook, every
// call raises rtl::EOleError.

#include <memory>
#include <string_view>

#include "platform/automation/WorkbookFiles.h"

namespace automation {

class Object;
class ServerRegistry;

inline constexpr std::string_view kSpreadsheetProgId = "Excel.Application";

// Cells one call may format or fill at once (a font or a value put on a range).
inline constexpr std::int64_t kMaxRangeCells = 65536;

std::shared_ptr<Object> NewSpreadsheetApplication(const ReadLimits& limits = {});
void RegisterSpreadsheetServer(ServerRegistry& registry);

}  // namespace automation
