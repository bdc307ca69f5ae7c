#pragma once
// Positions of a dictionary's entries, column by column.
//
// Every word inserted into or removed from a column's word list shifts the stored
// position of every other entry in that column. Keeping the positions of one column in
// one contiguous array of integers turns that shift into a single pass over memory the
// processor can stream, instead of a walk over every entry object. An entry owns one
// slot (the same index in every column); freed slots hold -1 and are reused, so
// deleting an entry never renumbers the others.

#include <cstdint>
#include <vector>

class TPositionTable {
 public:
  static constexpr std::int32_t kNone = -1;

  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  int SlotCount() const { return FSlotCount; }

  // A slot whose positions are the given row, one value per column.
  int AllocSlot(const std::vector<std::int32_t>& row);
  void FreeSlot(int slot);

  std::int32_t Get(int column, int slot) const { return FColumns[column][slot]; }
  void Set(int column, int slot, std::int32_t position) { FColumns[column][slot] = position; }

  // A new column of kNone at index `column` (0..ColumnCount).
  void InsertColumn(int column);
  void DeleteColumn(int column);
  void ExchangeColumns(int a, int b);

  // Every position p >= from in the column becomes p + 1.
  void ShiftUp(int column, std::int32_t from);
  // Every position p > above in the column becomes p - 1.
  void ShiftDown(int column, std::int32_t above);

  // Every position p != -1 in the column becomes map[p].
  void Remap(int column, const std::vector<std::int32_t>& map);

  // Drops every slot, keeps the columns.
  void ClearSlots();
  // Drops slots and columns.
  void Clear();

 private:
  std::vector<std::vector<std::int32_t>> FColumns;
  std::vector<int> FFree;
  int FSlotCount = 0;
};
