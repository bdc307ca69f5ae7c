/*
 * Describes the two grid classes for streaming and keeps the string grid's text table in step with
 * its size. A count setter clamps the value and announces it; the string grid's overrides then
 * resize the table to the clamped counts. Cell access goes through one bounds check, so the table
 * must have RowCount rows of ColCount texts before a cell is touched.
 */
#include "platform/controls/Grids.h"

#include "platform/controls/Publish.h"
#include "platform/rtl/Exceptions.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

std::span<const std::string_view> EnumIdentifiers(TGridOption) {
  static constexpr std::string_view names[] = {
      "goFixedVertLine",     "goFixedHorzLine", "goVertLine",  "goHorzLine",         "goRangeSelect",
      "goDrawFocusSelected", "goRowSizing",     "goColSizing", "goRowMoving",        "goColMoving",
      "goEditing",           "goTabs",          "goRowSelect", "goAlwaysShowEditor", "goThumbTracking"};
  return names;
}

TClass TDrawGrid::StaticClass() {
  static const TClassInfo info = [] {
    TClassBuilder<TDrawGrid> b("TDrawGrid", TWinControl::StaticClass());
    // The setter pointer names a virtual method, so a call through it on a TStringGrid reaches the
    // override and resizes the cells. The default 5 repeats the initial colCount_.
    b.Property("ColCount", &TDrawGrid::ColCount, &TDrawGrid::SetColCount).Default(5);
    publish::Color(b, clWindow);
    b.Property("DefaultColWidth", &TDrawGrid::DefaultColWidth, &TDrawGrid::SetDefaultColWidth)
        .Default(64)
        .Property("DefaultRowHeight", &TDrawGrid::DefaultRowHeight, &TDrawGrid::SetDefaultRowHeight)
        .Default(24)
        .Property("FixedCols", &TDrawGrid::FixedCols, &TDrawGrid::SetFixedCols)
        .Default(1)
        .Property("FixedRows", &TDrawGrid::FixedRows, &TDrawGrid::SetFixedRows)
        .Default(1);
    publish::Font(b);
    b.Property("Options", &TDrawGrid::Options, &TDrawGrid::SetOptions)
        .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect}.Mask())
        .Property("RowCount", &TDrawGrid::RowCount, &TDrawGrid::SetRowCount)
        .Default(5);
    publish::Tab(b, true);
    publish::Mouse(b);
    publish::Keys(b);
    return b.Build();
  }();
  return &info;
}

TDrawGrid::TDrawGrid(TComponent* AOwner) : TWinControl(AOwner) {
  SetColor(clWindow);
  SetTabStop(true);
  SetBounds(0, 0, 320, 120);
}

void TDrawGrid::SetColCount(int v) {
  // A grid keeps at least one column: 0 or -3 becomes 1, without an error.
  colCount_ = v < 1 ? 1 : v;
  Changed("ColCount");
}

void TDrawGrid::SetRowCount(int v) {
  rowCount_ = v < 1 ? 1 : v;
  Changed("RowCount");
}

TClass TStringGrid::StaticClass() {
  static const TClassInfo info = TClassBuilder<TStringGrid>("TStringGrid", TDrawGrid::StaticClass()).Build();
  return &info;
}

void TStringGrid::resize() {
  // Texts inside both the old and the new size survive; those outside are lost. Going from 5 rows
  // to 3 and back to 5 leaves rows 3 and 4 empty.
  cells_.resize(static_cast<size_t>(RowCount()));
  for (auto& row : cells_) row.resize(static_cast<size_t>(ColCount()));
}

void TStringGrid::SetColCount(int v) {
  // The base call comes first because resize reads the clamped ColCount, not v.
  TDrawGrid::SetColCount(v);
  resize();
}

void TStringGrid::SetRowCount(int v) {
  TDrawGrid::SetRowCount(v);
  resize();
}

void TStringGrid::check(int col, int row) const {
  if (col < 0 || col >= ColCount()) throw rtl::EListError::IndexOutOfBounds(col);
  if (row < 0 || row >= RowCount()) throw rtl::EListError::IndexOutOfBounds(row);
}

std::string TStringGrid::Cells(int col, int row) const {
  check(col, row);
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TStringGrid::SetCells(int col, int row, const std::string& v) {
  check(col, row);
  cells_[static_cast<size_t>(row)][static_cast<size_t>(col)] = v;
  Changed("Cells");
}

}  // namespace controls
