// The operations a localiser calls while it translates: word translation with its
// debug log, prefix search, use counters and the report of repeated words.

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "localiser/DebugLog.h"
#include "localiser/Dictionary.h"
#include "localiser/WordText.h"
#include "platform/components/Component.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Numbers are never translated: optional leading blanks, then a signed decimal in the
// 32-bit range, or unsigned hexadecimal after "$", "x", "X", "0x" or "0X" that fits in
// 32 bits; nothing may follow.
bool IsWholeNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  s.remove_prefix(i);
  if (s.empty()) return false;
  std::string_view hex;
  if (s[0] == '$' || s[0] == 'x' || s[0] == 'X')
    hex = s.substr(1);
  else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    hex = s.substr(2);
  // A default string_view has null data, while the part after a prefix points into s even when
  // empty. So a lone "$" is refused here instead of going on as a decimal.
  if (hex.data() != nullptr) {
    if (hex.empty()) return false;
    std::uint64_t value = 0;
    for (char c : hex) {
      const int d = HexValue(c);
      if (d < 0) return false;
      value = value * 16 + static_cast<std::uint64_t>(d);
      // Tested after each digit, so value stays under 2^36 and cannot wrap however long the text
      // is: "$FFFFFFFF" passes, "$100000000" does not.
      if (value > 0xFFFFFFFFull) return false;
    }
    return true;
  }
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  // The negative side reaches one further: "-2147483648" is a number, "2147483648" is not and
  // stays open to translation.
  const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
  std::uint64_t value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) return false;
  }
  return true;
}

namespace {

bool IsTrailingPunctuation(char c) {
  switch (c) {
    case ' ':
    case '!':
    case ',':
    case '.':
    case ':':
    case ';':
    case '?':
      return true;
    default:
      return false;
  }
}

bool StartsWithUpper(const std::string& candidate, const std::string& upperPrefix) {
  return candidate.size() >= upperPrefix.size() &&
         rtl::UpperCase(std::string_view(candidate).substr(0, upperPrefix.size())) == upperPrefix;
}

}  // namespace

// Follows the source word's entry to the target column and puts the split-off suffix back: "Save!"
// is searched as "Save", and a target text "Speichern" gives "Speichern!". Translation starts as
// the whole Word, so the early returns after that leave the text as it came.
void TItemSession::TranslateWord(rtl::TObject* Owner, rtl::TObject* Component, const std::string& Word,
                                 TStatusTranslate& Status, const TLanguage& SourceLang,
                                 const TLanguage& TargetLang, std::string& Translation) {
  Status = stNotTranslated;
  CheckLanguage(SourceLang, SourceLang.Name);
  CheckLanguage(TargetLang, TargetLang.Name);
  Translation = Word;
  if (Word.empty() || IsWholeNumber(Word)) return;

  std::string_view word = Word;
  std::string_view suffix;
  // One character is split off, no more: "Wait..." is searched as "Wait.." and then, if that
  // fails, as "Wait...".
  if (IsTrailingPunctuation(word.back())) {
    suffix = word.substr(word.size() - 1);
    word.remove_suffix(1);
  }
  if (&SourceLang == &TargetLang) return;  // Translation is already word + suffix

  const TOneLangList* source = WordList(SourceLang.Index);
  int p = source->IndexOfWord(word);
  if (p == -1 && !suffix.empty()) {
    // The punctuation may belong to the dictionary text; then it is not added again.
    p = source->IndexOfWord(Word);
    suffix = {};
  }

  // Reached with -1 only after both searches failed. A lone "?" leaves word empty and is not
  // logged. The key has the form of the lines WriteLogBlock builds, so the two must change
  // together.
  if (DebugMode && p == -1 && !word.empty()) {
    const std::string text(word);
    if (!AlreadyLogged(SourceLang.Tag + ">" + EncodeLineBreaks(text))) WriteLogBlock(Owner, Component, text);
  }

  if (p == -1) return;
  // The entry ties the columns together: p is a position in the source list, q the same entry's
  // position in the target list, or -1 when it has no text there.
  const int q = source->Entry(p)->PositionIn(TargetLang);
  if (q == -1) return;
  const TOneLangList* target = WordList(TargetLang.Index);
  if (q >= target->Count()) {
    std::string unused;
    target->GetWord(q, unused);  // raises the word list's own error
  }
  Status = stTranslated;
  Translation.assign(target->Word(q));
  Translation += suffix;
}

// The same word goes under each language's tag. A null object, or one that is no TComponent, makes
// the cast give null and is logged as "Unknown" or "Nil".
void TItemSession::WriteLogBlock(rtl::TObject* Owner, rtl::TObject* Component, const std::string& word) {
  std::vector<std::string> lines;
  const std::string encoded = EncodeLineBreaks(word);
  for (int c = 0; c < FLanguageCount; ++c) lines.push_back(FLanguages->Language(c)->Tag + ">" + encoded);
  const auto* owner = dynamic_cast<const components::TComponent*>(Owner);
  const auto* component = dynamic_cast<const components::TComponent*>(Component);
  lines.push_back("-ParentObject:>" + (owner ? owner->Name() : std::string("Unknown")));
  lines.push_back("-ClassObject:>" + (component ? component->ClassName() : std::string("Nil")));
  lines.push_back("-ObjectName:>" + (component ? component->Name() : std::string("Nil")));
  lines.push_back("-PropertyName:>Unknown");
  lines.push_back("-Items:>Unknown");
  lines.push_back("");
  WriteDebugLog(lines);
}

// The result depends on ByEntry: an entry index when it is set, otherwise a position in
// OrderLang's word list. -1 means no match or an empty Text.
int TItemSession::Search(const std::string& Text, bool ByEntry, bool AllLanguages, const TLanguage& OrderLang,
                         const TLanguage& TextLang) {
  if (Text.empty()) return -1;
  const std::string prefix = rtl::UpperCase(Text);
  if (ByEntry) {
    const int first = AllLanguages ? 0 : TextLang.Index;
    const int last = AllLanguages ? FLanguageCount - 1 : TextLang.Index;
    for (int c = first; c <= last; ++c) {
      TOneLangList* list = WordList(c);
      for (int p = 0; p < list->Count(); ++p)
        if (StartsWithUpper(list->Word(p), prefix)) return IndexOfEntry(list->Entry(p));
    }
    return -1;
  }
  TOneLangList* order = WordList(OrderLang.Index);
  // The order list decides here: its first entry with a matching text wins, whichever column
  // matched. Entries without a place in that list are not reached.
  for (int p = 0; p < order->Count(); ++p) {
    const TLanguageItem* entry = order->Entry(p);
    const int first = AllLanguages ? 0 : TextLang.Index;
    const int last = AllLanguages ? FLanguageCount - 1 : TextLang.Index;
    for (int c = first; c <= last; ++c) {
      const int q = entry->PositionAt(c);
      if (q != -1 && StartsWithUpper(WordList(c)->Word(q), prefix)) return p;
    }
  }
  return -1;
}

namespace {

// The counter after text: decimal digits only (with an optional sign), as the counters are
// written; hexadecimal forms are no counter. Counted in 64 bits, so a counter goes on past
// 2147483647; it stops at the largest 64-bit value.
std::string NextCount(const std::string& text) {
  long long value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars accepts a minus but no plus, so a plus is stepped over first.
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  // On overflow from_chars still moves end past the digits but leaves value alone, so the test for
  // trailing characters keeps working. A number too far below zero is refused, not capped.
  const bool tooLarge = ec == std::errc::result_out_of_range && *first != '-';
  if (first == last || end != last || (ec != std::errc() && !tooLarge))
    throw rtl::EConvertError("'" + text + "' is not a valid integer value");
  if (tooLarge || value == std::numeric_limits<long long>::max())
    return std::to_string(std::numeric_limits<long long>::max());
  return std::to_string(value + 1);
}

}  // namespace

// Adds one to the entry's text in the first column named STATISTICS, in either case: "41" becomes
// "42", no text becomes "1". Without such a column nothing is counted; a text that is no number
// raises EConvertError.
void TItemSession::CountUse(int EntryIndex) {
  TLanguageItem* entry = EntryAt(EntryIndex);
  if (!FLanguages->Exists("STATISTICS")) return;
  int column = -1;
  for (int c = 0; c < FLanguageCount && column == -1; ++c)
    if (rtl::UpperCase(FLanguages->Language(c)->Name) == "STATISTICS") column = c;
  if (column == -1) return;
  std::string counter = "1";
  if (const int p = entry->PositionAt(column); p != -1) counter = NextCount(WordList(column)->Word(p));
  ReplaceTextAt(*this, EntryIndex, column, counter);
}

void TItemSession::ReportDuplicates(rtl::TStrings& Report) {
  for (int c = 0; c < FLanguageCount; ++c) {
    const TLanguage* lang = FLanguages->Language(c);
    if (lang->IsRemark) continue;
    // The heading's place is reserved first because the repeats must follow it; a column without
    // repeats gives the line back.
    const int heading = Report.Add("");
    bool any = false;
    const TOneLangList* list = WordList(c);
    // Relies on the word list being sorted, which puts equal words side by side. For a, b, b, b
    // the run at 1 is reported as "b:3" and p jumps to 4.
    for (int p = 0; p < list->Count();) {
      int run = 1;
      while (p + run < list->Count() && CompareWords(list->Word(p + run), list->Word(p)) == 0) ++run;
      if (run > 1) {
        Report.Add("  " + list->Word(p) + ":" + rtl::IntToStr(run));
        any = true;
      }
      p += run;
    }
    if (any)
      Report.SetStrings(heading, lang->Caption);
    else
      Report.Delete(heading);
  }
}
