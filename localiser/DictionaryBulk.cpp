// Adding many entries at once (the text import, large dictionaries built in code).
//
// AddEntry inserts each word at the leftmost place among equal words and shifts every
// other entry's position: quadratic over a whole import. Here each column is merged
// once: the new words sorted by word with the newest first among equals, each put in
// front of the equal words already there. That is exactly where the one-by-one
// insertions would have left them, and the entries' positions follow from the merge.

#include <algorithm>
#include <unordered_map>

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

void TItemSession::ReplaceTexts(const std::vector<TTextChange>& changes) {
  std::vector<std::vector<const TTextChange*>> byColumn(static_cast<std::size_t>(FLanguageCount));
  for (const TTextChange& ch : changes) {
    if (ch.EntryIndex < 0 || ch.EntryIndex >= static_cast<int>(FEntries.size()))
      throw rtl::EListError::IndexOutOfBounds(ch.EntryIndex);
    if (ch.Column < 0 || ch.Column >= FLanguageCount) throw rtl::EListError::IndexOutOfBounds(ch.Column);
    if (!ch.Text.empty()) byColumn[static_cast<std::size_t>(ch.Column)].push_back(&ch);
  }
  std::vector<TOneLangList::TAddedRow> kept, fresh;
  std::vector<std::int32_t> oldToNew, addedAt, order;
  for (int c = 0; c < FLanguageCount; ++c) {
    auto& list = byColumn[static_cast<std::size_t>(c)];
    if (list.empty()) continue;
    // The last change of each entry, in the order of the changes.
    std::unordered_map<const TLanguageItem*, std::size_t> last;
    for (std::size_t k = 0; k < list.size(); ++k)
      last[FEntries[static_cast<std::size_t>(list[k]->EntryIndex)].get()] = k;
    TOneLangList* words = WordList(c);
    kept.clear();
    for (int p = 0; p < words->Count(); ++p)
      if (last.find(words->Entry(p)) == last.end()) kept.push_back({words->Word(p), words->Entry(p)});
    fresh.clear();
    for (std::size_t k = 0; k < list.size(); ++k) {
      TLanguageItem* entry = FEntries[static_cast<std::size_t>(list[k]->EntryIndex)].get();
      if (last[entry] == k) fresh.push_back({list[k]->Text, entry});
    }
    // By word; among equal words the later change first, as repeated Adds would put them.
    std::vector<std::size_t> byWord(fresh.size());
    for (std::size_t k = 0; k < byWord.size(); ++k) byWord[k] = k;
    std::stable_sort(byWord.begin(), byWord.end(), [&](std::size_t a, std::size_t b) {
      const int cmp = CompareWords(fresh[a].word, fresh[b].word);
      return cmp != 0 ? cmp < 0 : a > b;
    });
    std::vector<TOneLangList::TAddedRow> sorted;
    sorted.reserve(fresh.size());
    for (std::size_t k : byWord) sorted.push_back(fresh[k]);
    std::vector<TLanguageItem*> keptEntries, freshEntries;
    for (const auto& r : kept) keptEntries.push_back(r.entry);
    for (const auto& r : sorted) freshEntries.push_back(r.entry);
    words->Clear();
    words->MergeRows(kept, oldToNew, order);  // into the empty list: the kept rows as they were
    words->MergeRows(sorted, oldToNew, addedAt);
    for (std::size_t k = 0; k < keptEntries.size(); ++k)
      keptEntries[k]->SetPositionAt(c, oldToNew[static_cast<std::size_t>(order[k])]);
    for (std::size_t k = 0; k < freshEntries.size(); ++k) freshEntries[k]->SetPositionAt(c, addedAt[k]);
    Modified = true;
  }
}
