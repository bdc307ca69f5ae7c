#include "localiser/DictionaryMerge.h"

#include <algorithm>
#include <unordered_map>

#include "localiser/Dictionary.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool AllEmpty(const std::vector<std::string>& texts) {
  return std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return t.empty(); });
}

void CheckColumn(TItemSession& d, int column, const char* what) {
  if (column < 0 || column >= d.GetLanguageCount())
    throw ELangException(std::string("The ") + what + " column " + rtl::IntToStr(column) +
                         " is not a column of the dictionary");
}

// The entry holding text in column, or null.
TLanguageItem* Holder(TItemSession& d, int column, const std::string& text) {
  if (text.empty()) return nullptr;
  const TOneLangList* list = d.WordList(column);
  const int p = list->IndexOf(text);
  return p == -1 ? nullptr : list->Entry(p);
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
  for (std::size_t i = 0; i < Incoming.size(); ++i)
    if (!AllEmpty(Incoming[i].Texts) && static_cast<int>(Incoming[i].Texts.size()) != columns)
      throw ELangException("Entry " + rtl::IntToStr(static_cast<int>(i) + 1) + " has " +
                           rtl::IntToStr(static_cast<int>(Incoming[i].Texts.size())) + " texts for " +
                           rtl::IntToStr(columns) + " columns");

  // Entry indexes do not change while texts are replaced; new entries are added at the end.
  std::unordered_map<const TLanguageItem*, int> indexOf;
  indexOf.reserve(static_cast<std::size_t>(d.EntryCount()));
  for (int e = 0; e < d.EntryCount(); ++e) indexOf.emplace(d.GetEntry(e), e);

  std::vector<std::vector<std::string>> fresh;  // entries to add, in incoming order
  std::unordered_map<std::string, std::size_t> freshByText, freshByKey;
  TMergeCounts counts;
  std::string current;
  for (const TIncomingEntry& in : Incoming) {
    if (AllEmpty(in.Texts)) continue;
    const std::string& text = in.Texts[static_cast<std::size_t>(match)];
    const bool keyed = in.Key.has_value() && !in.Key->empty() && Options.KeyColumn != -1;

    // By text, first among the entries there, then among those about to be added; then
    // likewise by key.
    TLanguageItem* entry = Holder(d, match, text);
    bool byKey = false;
    std::optional<std::size_t> pending;
    auto findFresh = [&](const std::unordered_map<std::string, std::size_t>& map, const std::string& s) {
      const auto it = map.find(s);
      if (it != map.end()) pending = it->second;
    };
    if (entry == nullptr && !text.empty()) findFresh(freshByText, text);
    if (entry == nullptr && !pending && keyed) {
      entry = Holder(d, Options.KeyColumn, *in.Key);
      byKey = entry != nullptr;
      if (entry == nullptr) findFresh(freshByKey, *in.Key);
    }

    if (entry != nullptr) {
      const int index = indexOf.at(entry);
      bool changed = false;
      for (int c = 0; c < columns; ++c) {
        const std::string& t = in.Texts[static_cast<std::size_t>(c)];
        if (t.empty() || (c == match && !byKey)) continue;
        entry->GetTextAt(c, current);
        if (current == t && entry->PositionAt(c) != -1) continue;
        ReplaceTextAt(d, index, c, t);
        changed = true;
      }
      if (keyed && entry->PositionAt(Options.KeyColumn) == -1) {
        ReplaceTextAt(d, index, Options.KeyColumn, *in.Key);
        changed = true;
      }
      ++(changed ? counts.Updated : counts.Unchanged);
    } else if (pending) {
      std::vector<std::string>& row = fresh[*pending];
      bool changed = false;
      for (int c = 0; c < columns; ++c) {
        const std::string& t = in.Texts[static_cast<std::size_t>(c)];
        if (t.empty() || row[static_cast<std::size_t>(c)] == t) continue;
        row[static_cast<std::size_t>(c)] = t;
        changed = true;
      }
      if (!text.empty()) freshByText.emplace(text, *pending);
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
  d.AddEntries(fresh);
  return counts;
}
