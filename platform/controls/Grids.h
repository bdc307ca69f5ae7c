/*
 * Holds a grid's size, fixed area, options and current cell, and adds a text table for the string
 * variant. The counts are changed through virtual setters so that the text variant can resize its
 * table with them. The other settings are stored as given, without clamping or notification.
 */
#pragma once
// Grids: TDrawGrid (cells drawn by the program) and TStringGrid (a text per cell).

#include <string>
#include <vector>

#include "platform/controls/Controls.h"

namespace controls {

// The values index the name table in EnumIdentifiers, so a new option goes at the same position in
// both.
enum TGridOption {
  goFixedVertLine,
  goFixedHorzLine,
  goVertLine,
  goHorzLine,
  goRangeSelect,
  goDrawFocusSelected,
  goRowSizing,
  goColSizing,
  goRowMoving,
  goColMoving,
  goEditing,
  goTabs,
  goRowSelect,
  goAlwaysShowEditor,
  goThumbTracking
};
std::span<const std::string_view> EnumIdentifiers(TGridOption);
using TGridOptions = TSet<TGridOption>;

class TDrawGrid : public TWinControl {
  FW_CLASS(TDrawGrid)
 public:
  explicit TDrawGrid(TComponent* AOwner);
  int ColCount() const { return colCount_; }
  virtual void SetColCount(int v);
  int RowCount() const { return rowCount_; }
  virtual void SetRowCount(int v);
  int FixedCols() const { return fixedCols_; }
  void SetFixedCols(int v) { fixedCols_ = v; }
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int v) { fixedRows_ = v; }
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int v) { defaultColWidth_ = v; }
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int v) { defaultRowHeight_ = v; }
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions v) { options_ = v; }
  int Col() const { return col_; }
  void SetCol(int v) { col_ = v; }
  int Row() const { return row_; }
  void SetRow(int v) { row_ = v; }

 private:
  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  // The initial current cell, 1,1, is the first one past the one fixed column and one fixed row.
  int col_ = 1;
  int row_ = 1;
};

class TStringGrid : public TDrawGrid {
  FW_CLASS(TStringGrid)
 public:
  // The base constructor takes 5 by 5 from field initialisers and calls no count setter, so the
  // table is built here: 5 rows of 5 empty texts.
  explicit TStringGrid(TComponent* AOwner) : TDrawGrid(AOwner) { resize(); }
  // Raise rtl::EListError outside the grid.
  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& v);
  void SetColCount(int v) override;
  void SetRowCount(int v) override;

 private:
  void resize();
  void check(int col, int row) const;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
};

}  // namespace controls
