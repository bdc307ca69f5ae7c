// The binary dictionary stream (layout in DictionaryStream.h): two writers and four readers
// sharing one procedure.

#include "localiser/DictionaryStream.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "localiser/Dictionary.h"
#include "platform/rtl/CodePage.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"

namespace {

constexpr const char* kMagic = "LRstream";

// Words come back through DecodeLineBreaks, which can change them (a run of line breaks
// becomes one, a word keeps 254 characters) and with them their order. The readers rely on
// the stored order, so a list whose words would read back out of order is written in the
// order they read back in: order[k] is the list row stored at k, rank the other way round.
// Both stay empty when the list reads back in order.
void StoredOrder(const TOneLangList& list, std::vector<int>& order, std::vector<int>& rank) {
  const int n = list.Count();
  // Most words come back as they are: no line break, no marker byte, at most 254 bytes.
  // Only the others are put through the round trip.
  auto survives = [](const std::string& w) {
    return w.size() <= 254 && w.find_first_of("\r\n\xB6") == std::string::npos;
  };
  std::vector<std::string> changed(static_cast<std::size_t>(n));
  std::vector<bool> isChanged(static_cast<std::size_t>(n), false);
  auto back = [&](int p) -> std::string_view {
    const auto i = static_cast<std::size_t>(p);
    return isChanged[i] ? std::string_view(changed[i]) : std::string_view(list.Word(p));
  };
  bool inOrder = true;
  for (int p = 0; p < n; ++p) {
    const std::string& w = list.Word(p);
    if (!survives(w)) {
      changed[static_cast<std::size_t>(p)] = DecodeLineBreaks(EncodeLineBreaks(w));
      isChanged[static_cast<std::size_t>(p)] = true;
    }
    if (p > 0 && CompareWords(back(p - 1), back(p)) > 0) inOrder = false;
  }
  if (inOrder) return;
  order.resize(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return CompareWords(back(a), back(b)) < 0; });
  rank.resize(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) rank[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;
}

}  // namespace

void TItemSession::ReportStorageError(const std::string& message, TDictionaryErrorStyle style) {
  FStorageError = message;
  ShowDictionaryError(message, style);
}

// ---- writing ----

void TItemSession::WriteStream(streaming::TStream& Stream, bool wide) {
  FStorageError.clear();
  try {
    streaming::TWriter w(Stream);
    auto str = [&](const std::string& s) {
      if (wide)
        w.WriteWideString(rtl::AnsiToUtf16(s));
      else
        w.WriteString(s);
    };
    str(kMagic);
    w.WriteListBegin();
    for (int c = 0; c < FLanguageCount; ++c) {
      const TLanguage& lang = *FLanguages->Language(c);
      str(lang.Name);
      str(lang.Caption);
      str(lang.Tag);
      w.WriteInteger(lang.Index);
      w.WriteBoolean(lang.Numbered);
      w.WriteBoolean(lang.IsRemark);
      w.WriteInteger(lang.Width);
      w.WriteBoolean(lang.UserFlag);
    }
    w.WriteListEnd();
    std::vector<std::vector<int>> order(static_cast<std::size_t>(FLanguageCount));
    std::vector<std::vector<int>> rank(order.size());
    if (!wide)
      for (int c = 0; c < FLanguageCount; ++c)
        StoredOrder(*WordList(c), order[static_cast<std::size_t>(c)], rank[static_cast<std::size_t>(c)]);
    w.WriteListBegin();
    for (const auto& entry : FEntries) {
      w.WriteListBegin();
      for (int c = 0; c < FLanguageCount; ++c) {
        const int p = entry->PositionAt(c);
        const auto& r = rank[static_cast<std::size_t>(c)];
        w.WriteInteger(p == -1 || r.empty() ? p : r[static_cast<std::size_t>(p)]);
      }
      w.WriteListEnd();
    }
    w.WriteListEnd();
    for (int c = 0; c < FLanguageCount; ++c) {
      const TOneLangList& list = *WordList(c);
      const auto& o = order[static_cast<std::size_t>(c)];
      w.WriteListBegin();
      for (int k = 0; k < list.Count(); ++k) {
        const int p = o.empty() ? k : o[static_cast<std::size_t>(k)];
        const std::string& word = list.Word(p);
        if (wide || word.find_first_of("\r\n") == std::string::npos)
          str(word);
        else
          str(EncodeLineBreaks(word));
      }
      w.WriteListEnd();
    }
    w.WriteListBegin();
    for (int c = 0; c < FLanguageCount; ++c) {
      if (FLanguages->Language(c)->IsRemark) {
        str("N");
      } else {
        str("Y");
        FLanguages->Language(c)->Image.Write(w);
      }
    }
    w.WriteListEnd();
    w.FlushBuffer();
  } catch (const std::exception& e) {
    ReportStorageError(e.what(), TDictionaryErrorStyle::ErrorBox);
  }
}

void TItemSession::SaveToStream(streaming::TStream& Stream) {
  WriteStream(Stream, false);
}

void TItemSession::SaveToStreamWide(streaming::TStream& Stream) {
  WriteStream(Stream, true);
}

// ---- reading ----

void TItemSession::SortReadWords(int column) {
  TOneLangList* list = WordList(column);
  std::vector<std::pair<std::string, TLanguageItem*>> rows;
  rows.reserve(static_cast<std::size_t>(list->Count()));
  for (int p = 0; p < list->Count(); ++p) rows.emplace_back(list->Word(p), list->Entry(p));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto& a, const auto& b) { return CompareWords(a.first, b.first) < 0; });
  list->Clear();
  for (std::size_t p = 0; p < rows.size(); ++p) {
    const int at = list->Add(rows[p].first);
    list->SetEntry(at, rows[p].second);
    rows[p].second->SetPositionAt(column, at);
  }
}

void TItemSession::ReadStream(streaming::TStream& Stream, TKeep keep, const std::vector<int>& positions,
                              int count, const std::vector<std::string>& names, TPictures pictures) {
  FPicturesFault.clear();
  streaming::TReader r(Stream);
  if (r.ReadString() != kMagic) throw ELangException("Format  is not a dictinary format");
  try {
    // Columns. stored[k] becomes the index of the column made from stored column k, or -1.
    std::vector<int> stored;
    std::vector<int> wanted;
    if (keep == TKeep::ByIndexes) {
      wanted = positions;
      std::sort(wanted.begin(), wanted.begin() + count);
    }
    std::size_t cursor = 0;
    r.ReadListBegin();
    while (!r.EndOfList()) {
      auto lang = std::make_unique<TLanguage>();
      lang->Name = r.ReadString();
      lang->Caption = r.ReadString();
      lang->Tag = r.ReadString();
      lang->Index = r.ReadInteger();
      lang->Numbered = r.ReadBoolean();
      lang->IsRemark = r.ReadBoolean();
      lang->Width = r.ReadInteger();
      lang->UserFlag = r.ReadBoolean();
      const int k = static_cast<int>(stored.size());
      bool kept = true;
      if (keep == TKeep::NoRemarks) kept = !lang->IsRemark;
      if (keep == TKeep::ByIndexes) {
        kept = cursor < wanted.size() && wanted[cursor] == k;
        if (kept) ++cursor;
      }
      TLanguage* added = nullptr;
      if (kept) {
        const std::string name = lang->Name;
        added = AddLanguage(lang);
        // Columns are found by name, letter case aside: two of one name cannot both be.
        if (!added) throw rtl::EReadError("Column name " + name + " repeats another");
      }
      stored.push_back(added ? added->Index : -1);
    }
    r.ReadListEnd();
    if (keep == TKeep::ByNames) {
      std::vector<bool> marked(static_cast<std::size_t>(FLanguageCount), false);
      for (int n = 0; n < count; ++n)
        for (int c = 0; c < FLanguageCount; ++c)
          if (FLanguages->Language(c)->Name == names[static_cast<std::size_t>(n)]) {
            marked[static_cast<std::size_t>(c)] = true;
            break;
          }
      std::vector<TLanguage*> survivors;
      for (int c = 0; c < FLanguageCount; ++c)
        survivors.push_back(marked[static_cast<std::size_t>(c)] ? FLanguages->Language(c) : nullptr);
      for (int c = FLanguageCount - 1; c >= 0; --c)
        if (!marked[static_cast<std::size_t>(c)]) DeleteLanguage(*FLanguages->Language(c));
      for (int& index : stored)
        if (index != -1)
          index = survivors[static_cast<std::size_t>(index)]
                      ? survivors[static_cast<std::size_t>(index)]->Index
                      : -1;
    }

    // Entries. Every entry holds one position per column, while a row in the stream may
    // hold fewer: a writer stores each position in at least two bytes, so a table needing
    // far more positions than the stream has bytes is damage (or an attempt to exhaust
    // memory with a small file) and is refused before it is built.
    const std::uint64_t positionLimit =
        static_cast<std::uint64_t>(std::max<std::int64_t>(r.Remaining(), 0)) + (std::uint64_t(1) << 16);
    r.ReadListBegin();
    while (!r.EndOfList()) {
      if (r.Remaining() >= 0 &&
          (static_cast<std::uint64_t>(FEntries.size()) + 1) * static_cast<std::uint64_t>(FLanguageCount) >
              positionLimit)
        r.Error(r.Position(), "the entry table needs more positions than the stream can hold");
      auto entry = std::make_unique<TLanguageItem>();
      entry->Dictionary = this;
      entry->InitPositions(FLanguageCount);
      r.ReadListBegin();
      for (std::size_t k = 0; !r.EndOfList(); ++k) {
        const int value = r.ReadInteger();
        if (k < stored.size() && stored[k] != -1) entry->SetPositionAt(stored[k], value);
      }
      r.ReadListEnd();
      AppendEntry(std::move(entry));
    }
    r.ReadListEnd();

    // Words, appended in stored order (already CompareWords order).
    for (int kept : stored) {
      TOneLangList* list = kept != -1 ? WordList(kept) : nullptr;
      if (list) list->SetSorted(false);
      r.ReadListBegin();
      while (!r.EndOfList()) {
        std::string word = DecodeLineBreaks(r.ReadString());
        if (list) list->Add(word);
      }
      r.ReadListEnd();
    }

    // Links, and the checks that keep a damaged stream from leaving a broken table:
    // every row owned by exactly one entry, every list in CompareWords order.
    for (const auto& entry : FEntries)
      for (int c = 0; c < FLanguageCount; ++c) {
        const int p = entry->PositionAt(c);
        if (p == -1) continue;
        TOneLangList* list = WordList(c);
        if (list->Entry(p) != nullptr)
          throw rtl::EReadError("Word " + std::to_string(p) + " of column " + std::to_string(c) +
                                " belongs to two entries");
        list->SetEntry(p, entry.get());
      }
    for (int c = 0; c < FLanguageCount; ++c) {
      TOneLangList* list = WordList(c);
      bool inOrder = true;
      for (int p = 0; p < list->Count(); ++p) {
        if (list->Entry(p) == nullptr)
          throw rtl::EReadError("Word " + std::to_string(p) + " of column " + std::to_string(c) +
                                " belongs to no entry");
        if (p > 0 && inOrder && CompareWords(list->Word(p - 1), list->Word(p)) > 0) {
          if (pictures == TPictures::Checked)
            throw rtl::EReadError("Words of column " + std::to_string(c) + " are out of order at " +
                                  std::to_string(p));
          inOrder = false;
        }
      }
      // Words another writer stored in another order (texts whose line breaks decode into
      // another order, say): put in order with their entries, so that every lookup finds them.
      if (!inOrder) SortReadWords(c);
      list->SetSorted(true);
    }

    if (pictures == TPictures::Skip) return;
    // Pictures, one record per stored column. The section must begin; the full reader then
    // passes over any fault in it, keeping the pictures read before the fault (a record cut
    // in its middle keeps the properties read from it). The checked reader refuses every
    // fault, and takes the pictures only once the whole section has been read.
    const bool checked = pictures == TPictures::Checked;
    r.ReadListBegin();
    std::vector<std::pair<TLanguage*, TLanguagePicture>> read;
    TLanguage* reading = nullptr;
    TLanguagePicture picture;
    try {
      for (std::size_t k = 0; k < stored.size(); ++k) {
        const std::int64_t at = r.Position();
        const std::string flag = r.ReadString();
        if (flag != "Y") {
          if (checked && flag != "N")
            r.Error(at,
                    "the picture flag of column " + std::to_string(k) + " is \"" + flag + "\", not Y or N");
          continue;
        }
        reading = stored[k] != -1 ? FLanguages->Language(stored[k]) : nullptr;
        picture = reading ? reading->Image : TLanguagePicture();
        try {
          picture.Read(r);
        } catch (const rtl::EReadError& e) {
          throw rtl::EReadError("Picture of column " + std::to_string(k) + ": " + e.what());
        }
        if (reading) {
          if (checked)
            read.emplace_back(reading, std::move(picture));
          else
            reading->Image = std::move(picture);
        }
        reading = nullptr;
      }
      r.ReadListEnd();
    } catch (const std::exception& e) {
      if (checked) throw;
      if (reading) reading->Image = std::move(picture);
      FPicturesFault = e.what();
      return;
    }
    for (auto& [lang, taken] : read) lang->Image = std::move(taken);
  } catch (...) {
    // Keep the columns; no entry or word may point anywhere it should not.
    ClearEntries();
    for (auto& list : FWordLists) list->SetSorted(true);
    throw;
  }
}

void TItemSession::LoadFromStream(streaming::TStream& Stream) {
  ReadStream(Stream, TKeep::NoRemarks, {}, 0, {}, TPictures::Skip);
}

void TItemSession::LoadFromStreamFull(streaming::TStream& Stream) {
  ReadStream(Stream, TKeep::All, {}, 0, {}, TPictures::Lenient);
}

void TItemSession::LoadFromStreamChecked(streaming::TStream& Stream) {
  ReadStream(Stream, TKeep::All, {}, 0, {}, TPictures::Checked);
}

void TItemSession::LoadFromStreamByIndexes(streaming::TStream& Stream, int Count,
                                           const std::vector<int>& Positions) {
  if (Count < 0 || static_cast<std::size_t>(Count) > Positions.size())
    throw rtl::EListError::IndexOutOfBounds(Count);
  ReadStream(Stream, TKeep::ByIndexes, Positions, Count, {}, TPictures::Skip);
}

void TItemSession::LoadFromStreamByNames(streaming::TStream& Stream, int Count,
                                         const std::vector<std::string>& Names) {
  if (Count < 0 || static_cast<std::size_t>(Count) > Names.size())
    throw rtl::EListError::IndexOutOfBounds(Count);
  ReadStream(Stream, TKeep::ByNames, {}, Count, Names, TPictures::Skip);
}
