/*
 * Holds one vector of positions per column, each FSlotCount long, so a slot index fits every
 * column. New slots lengthen all columns, and freed ones stay in place, listed in FFree until
 * AllocSlot reuses them. Indexes go unchecked, so callers must pass existing columns and slots.
 */
#include "localiser/PositionTable.h"

#include <utility>

int TPositionTable::AllocSlot(const std::vector<std::int32_t>& row) {
  int slot;
  if (!FFree.empty()) {
    slot = FFree.back();
    FFree.pop_back();
  } else {
    slot = FSlotCount++;
    for (auto& column : FColumns) column.push_back(kNone);
  }
  // A short row leaves the remaining columns at kNone; values past the last column are ignored.
  for (std::size_t c = 0; c < FColumns.size(); ++c) FColumns[c][slot] = c < row.size() ? row[c] : kNone;
  return slot;
}

// Free a slot only once: listed twice in FFree, it would go to two entries.
void TPositionTable::FreeSlot(int slot) {
  for (auto& column : FColumns) column[slot] = kNone;
  FFree.push_back(slot);
}

void TPositionTable::InsertColumn(int column) {
  FColumns.insert(FColumns.begin() + column, std::vector<std::int32_t>(FSlotCount, kNone));
}

void TPositionTable::DeleteColumn(int column) {
  FColumns.erase(FColumns.begin() + column);
}

void TPositionTable::ExchangeColumns(int a, int b) {
  std::swap(FColumns[a], FColumns[b]);
}

// Branch-free bodies so the compiler vectorises both loops; kNone (-1) is never
// touched because from and above are never negative.
void TPositionTable::ShiftUp(int column, std::int32_t from) {
  // With from = 2, positions 1, 2, 3 become 1, 3, 4, leaving 2 for the inserted word.
  for (std::int32_t& p : FColumns[column]) p += static_cast<std::int32_t>(p >= from);
}

void TPositionTable::ShiftDown(int column, std::int32_t above) {
  for (std::int32_t& p : FColumns[column]) p -= static_cast<std::int32_t>(p > above);
}

void TPositionTable::Remap(int column, const std::vector<std::int32_t>& map) {
  for (std::int32_t& p : FColumns[column])
    if (p != kNone) p = map[static_cast<std::size_t>(p)];
}

void TPositionTable::ClearSlots() {
  for (auto& column : FColumns) column.clear();
  FFree.clear();
  FSlotCount = 0;
}

void TPositionTable::Clear() {
  FColumns.clear();
  FFree.clear();
  FSlotCount = 0;
}
