/*
 * Merges incoming rows into a dictionary, rejecting bad columns and row lengths before it changes
 * anything. A row is matched by its text in the match column, then by its key, each time against
 * the existing entries before the rows waiting to be added. Results are only recorded during the
 * walk, and lookups consult these records, so a later row sees what an earlier one did. At the end
 * the recorded texts are replaced, then the new rows added.
 */
#include "localiser/DictionaryMerge.h"

#include <algorithm>
#include <unordered_map>

#include "localiser/Dictionary.h"
#include "platform/rtl/SysUtils.h"

namespace {

// True also for a row with no texts at all, so such a row is skipped and not refused for its
// length.
bool AllEmpty(const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); });
}

void CheckColumn(TItemSession& d, int column, const char* what) {
  if (column < 0 || column >= d.GetLanguageCount())
    throw ELangException(std::string("The ") + what + " column " + rtl::IntToStr(column) +
                         " is not a column of the dictionary");
}

}  // namespace

int DefaultLanguageIndex(TItemSession& Dictionary) {
  TLanguageList& langs = *Dictionary.GetLanguages();
  for (int c = 0; c < langs.Count(); ++c)
    if (!langs.Language(c)->IsRemark) return c;
  return -1;
}

TMergeCounts MergeEntries(TItemSession& Dictionary, const std::vector<TIncomingEntry>& Incoming,
                          const TMergeOptions& Options) {
  TItemSession& d = Dictionary;
  const int columns = d.GetLanguageCount();
  const int match = Options.MatchColumn == -1 ? DefaultLanguageIndex(d) : Options.MatchColumn;
  if (match == -1) throw ELangException("The dictionary has no language column to match entries by");
  CheckColumn(d, match, "match");
  if (Options.KeyColumn != -1) CheckColumn(d, Options.KeyColumn, "key");
  // Checked for all rows up front, so a misfit leaves the dictionary unchanged; AddEntries would
  // raise only after adding the rows before it.
  for (std::size_t i = 0; i < Incoming.size(); ++i)
    if (!AllEmpty(Incoming[i].Texts) && static_cast<int>(Incoming[i].Texts.size()) != columns)
      throw ELangException("Entry " + rtl::IntToStr(static_cast<int>(i) + 1) + " has " +
                           rtl::IntToStr(static_cast<int>(Incoming[i].Texts.size())) + " texts for " +
                           rtl::IntToStr(columns) + " columns");

  // Entry indexes do not change while texts are replaced; new entries are added at the end.
  std::unordered_map<const TLanguageItem*, int> indexOf;
  indexOf.reserve(static_cast<std::size_t>(d.EntryCount()));
  for (int e = 0; e < d.EntryCount(); ++e) indexOf.emplace(d.GetEntry(e), e);

  // The changes are made at the end, one pass per column (ReplaceTexts); until then the
  // lookups see them: pending holds each changed entry's new texts, and the overlays the
  // entries that took a text in the match or key column (the latest in front, as a
  // replaced text goes in front of its equals).
  std::vector<TItemSession::TTextChange> changes;
  std::unordered_map<const TLanguageItem*, std::vector<std::string>> pending;
  std::unordered_map<std::string, TLanguageItem*> overlays[2];
  auto overlayOf = [&](int column) -> std::unordered_map<std::string, TLanguageItem*>* {
    if (column == match) return &overlays[0];
    if (column == Options.KeyColumn) return &overlays[1];
    return nullptr;
  };
  // An empty pending text means the column is unchanged; that works because set is called only
  // with non-empty texts.
  auto changedIn = [&](const TLanguageItem* e, int column) {
    const auto it = pending.find(e);
    return it != pending.end() && !it->second[static_cast<std::size_t>(column)].empty();
  };
  auto textOf = [&](const TLanguageItem* e, int column, std::string& out) {
    if (changedIn(e, column))
      out = pending.find(e)->second[static_cast<std::size_t>(column)];
    else
      e->GetTextAt(column, out);
  };
  // The entry holding text in column, or null.
  auto holder = [&](int column, const std::string& text) -> TLanguageItem* {
    if (text.empty()) return nullptr;
    if (auto* overlay = overlayOf(column)) {
      const auto it = overlay->find(text);
      if (it != overlay->end()) return it->second;
    }
    const TOneLangList* list = d.WordList(column);
    int p = 0;
    if (!list->Find(text, p)) return nullptr;
    // The stored words are out of date for changed entries: if an entry's "Open" was replaced by
    // "Start", a search for "Open" must pass over it to the next equal word.
    for (; p < list->Count() && CompareWords(list->Word(p), text) == 0; ++p)
      if (!changedIn(list->Entry(p), column)) return list->Entry(p);
    return nullptr;
  };
  std::string current;
  auto set = [&](TLanguageItem* e, int column, const std::string& text) {
    std::vector<std::string>& texts = pending[e];
    texts.resize(static_cast<std::size_t>(columns));
    if (auto* overlay = overlayOf(column)) {
      // The entry's former pending text must stop leading to it, but a mapping that another entry
      // has since taken over stays. The old text is needed here, so texts is overwritten only
      // afterwards.
      const auto it = overlay->find(texts[static_cast<std::size_t>(column)]);
      if (it != overlay->end() && it->second == e) overlay->erase(it);
      (*overlay)[text] = e;
    }
    texts[static_cast<std::size_t>(column)] = text;
    // The same entry and column may be recorded more than once; ReplaceTexts uses the last.
    changes.push_back({indexOf.at(e), column, text});
  };

  std::vector<std::vector<std::string>> fresh;  // entries to add, in incoming order
  std::unordered_map<std::string, std::size_t> freshByText, freshByKey;
  TMergeCounts counts;
  for (const TIncomingEntry& in : Incoming) {
    if (AllEmpty(in.Texts)) continue;
    const std::string& text = in.Texts[static_cast<std::size_t>(match)];
    const bool keyed = in.Key.has_value() && !in.Key->empty() && Options.KeyColumn != -1;

    // By text, first among the entries there, then among those about to be added; then
    // likewise by key.
    TLanguageItem* entry = holder(match, text);
    bool byKey = false;
    // An index and not a pointer, as fresh may reallocate when rows are added.
    std::optional<std::size_t> pendingRow;
    auto findFresh = [&](const std::unordered_map<std::string, std::size_t>& map, const std::string& s) {
      const auto it = map.find(s);
      if (it != map.end()) pendingRow = it->second;
    };
    if (entry == nullptr && !text.empty()) findFresh(freshByText, text);
    if (entry == nullptr && !pendingRow && keyed) {
      entry = holder(Options.KeyColumn, *in.Key);
      // An entry found by key may hold another match text, so the loop below writes that column
      // too; for one found by text it is skipped.
      byKey = entry != nullptr;
      if (entry == nullptr) findFresh(freshByKey, *in.Key);
    }

    if (entry != nullptr) {
      bool changed = false;
      for (int c = 0; c < columns; ++c) {
        const std::string& t = in.Texts[static_cast<std::size_t>(c)];
        if (t.empty() || (c == match && !byKey)) continue;
        textOf(entry, c, current);
        if (current == t) continue;
        set(entry, c, t);
        changed = true;
      }
      // Read after the loop, so a key text the row itself supplied counts; an entry that already
      // has one keeps it.
      if (keyed) {
        textOf(entry, Options.KeyColumn, current);
        if (current.empty()) {
          set(entry, Options.KeyColumn, *in.Key);
          changed = true;
        }
      }
      ++(changed ? counts.Updated : counts.Unchanged);
    } else if (pendingRow) {
      // The row is folded into the waiting one: two rows for a new "Open" with different
      // translations give one entry, counted as Added 1 and Updated 1, and the later translation
      // stays.
      std::vector<std::string>& row = fresh[*pendingRow];
      bool changed = false;
      for (int c = 0; c < columns; ++c) {
        const std::string& t = in.Texts[static_cast<std::size_t>(c)];
        if (t.empty() || row[static_cast<std::size_t>(c)] == t) continue;
        row[static_cast<std::size_t>(c)] = t;
        changed = true;
      }
      // A row found by key can bring a new match text; registering it lets later rows find the
      // same waiting row. emplace keeps an earlier owner of the text.
      if (!text.empty()) freshByText.emplace(text, *pendingRow);
      ++(changed ? counts.Updated : counts.Unchanged);
    } else {
      std::vector<std::string> row = in.Texts;
      if (keyed && row[static_cast<std::size_t>(Options.KeyColumn)].empty())
        row[static_cast<std::size_t>(Options.KeyColumn)] = *in.Key;
      if (!text.empty()) freshByText.emplace(text, fresh.size());
      if (keyed) freshByKey.emplace(*in.Key, fresh.size());
      fresh.push_back(std::move(row));
      ++counts.Added;
    }
  }
  // Both calls do nothing for an empty list, so a merge that finds only unchanged rows leaves
  // Modified as it was.
  d.ReplaceTexts(changes);
  d.AddEntries(fresh);
  return counts;
}
