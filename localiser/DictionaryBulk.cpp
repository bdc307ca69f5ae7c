// Adding many entries at once (the text import, large dictionaries built in code).
//
// AddEntry inserts each word at the leftmost place among equal words and shifts every
// other entry's position: quadratic over a whole import. Here each column is merged
// once: the new words sorted by word with the newest first among equals, each put in
// front of the equal words already there. That is exactly where the one-by-one
// insertions would have left them, and the entries' positions follow from the merge.

#include <algorithm>

#include "localiser/Dictionary.h"

void TItemSession::AddEntries(const std::vector<std::vector<std::string>>& rows) {
  auto allEmpty = [](const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& t) { return t.empty(); });
  };
  std::size_t fit = rows.size();  // rows before the first that AddEntry would refuse
  for (std::size_t r = 0; r < rows.size() && fit == rows.size(); ++r)
    if (!allEmpty(rows[r]) && static_cast<int>(rows[r].size()) != FLanguageCount) fit = r;

  std::vector<const std::vector<std::string>*> kept;
  for (std::size_t r = 0; r < fit; ++r)
    if (!allEmpty(rows[r])) kept.push_back(&rows[r]);

  if (!kept.empty()) {
    std::vector<std::unique_ptr<TLanguageItem>> fresh;
    fresh.reserve(kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
      fresh.push_back(std::make_unique<TLanguageItem>());
      fresh.back()->InitPositions(FLanguageCount);
      fresh.back()->Dictionary = this;
    }
    std::vector<TOneLangList::TAddedRow> added;
    std::vector<std::size_t> order;
    std::vector<std::int32_t> oldToNew, addedAt;
    for (int c = 0; c < FLanguageCount; ++c) {
      order.clear();
      for (std::size_t k = 0; k < kept.size(); ++k)
        if (!(*kept[k])[static_cast<std::size_t>(c)].empty()) order.push_back(k);
      if (order.empty()) continue;
      // By word; among equal words the later row first, as repeated Adds would put them.
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int cmp =
            CompareWords((*kept[a])[static_cast<std::size_t>(c)], (*kept[b])[static_cast<std::size_t>(c)]);
        return cmp != 0 ? cmp < 0 : a > b;
      });
      added.clear();
      for (std::size_t k : order) added.push_back({(*kept[k])[static_cast<std::size_t>(c)], fresh[k].get()});
      WordList(c)->MergeRows(added, oldToNew, addedAt);
      FPositions.Remap(c, oldToNew);
      for (std::size_t a = 0; a < order.size(); ++a) fresh[order[a]]->SetPositionAt(c, addedAt[a]);
    }
    for (auto& entry : fresh) AppendEntry(std::move(entry));
    Modified = true;
  }
  if (fit != rows.size()) throw ELangException("Add no possible. Word not find.");
}
