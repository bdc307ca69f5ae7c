/*
 * Converts between a dictionary's entries and a message catalog, in both directions. Dictionary
 * texts are ANSI with CRLF line breaks and catalog texts are UTF-8 with LF, so text crosses
 * through ToCatalogText or FromCatalogText. A message is identified by its context and source text
 * together; CatalogOf numbers entries that share both, and UpdateFromCatalog calls CatalogOf again
 * to index the dictionary, so the two agree on the numbering. Both import routes gather complete
 * rows first and insert them in one call, widening each row to the final column count because
 * remark columns can be added along the way.
 */
#include "localiser/MessageCatalog.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryMerge.h"
#include "localiser/ExchangeTable.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Stands in for a column name when remarks are checked, since one remarks text can spread over
// several columns.
const std::string kRemarksName = "(remarks)";
const std::string kContextName = std::string(kContextColumn);

// Languages a catalog names by code; a column named or captioned either way matches.
struct LanguageCode {
  std::string_view Code;
  std::string_view Name;
};
// Codes carry no region, so callers cut "_DE" and the like before comparing. Both lookups return
// the first match.
constexpr LanguageCode kLanguageCodes[] = {
    {"en", "English"},  {"de", "German"},     {"fr", "French"},     {"es", "Spanish"},
    {"it", "Italian"},  {"pt", "Portuguese"}, {"nl", "Dutch"},      {"da", "Danish"},
    {"sv", "Swedish"},  {"nb", "Norwegian"},  {"fi", "Finnish"},    {"pl", "Polish"},
    {"cs", "Czech"},    {"sk", "Slovak"},     {"hu", "Hungarian"},  {"ro", "Romanian"},
    {"ru", "Russian"},  {"uk", "Ukrainian"},  {"el", "Greek"},      {"tr", "Turkish"},
    {"ca", "Catalan"},  {"hr", "Croatian"},   {"sl", "Slovenian"},  {"et", "Estonian"},
    {"lv", "Latvian"},  {"lt", "Lithuanian"}, {"bg", "Bulgarian"},  {"is", "Icelandic"},
    {"he", "Hebrew"},   {"vi", "Vietnamese"}, {"ar", "Arabic"},     {"fa", "Persian"},
    {"ja", "Japanese"}, {"zh", "Chinese"},    {"ko", "Korean"},     {"th", "Thai"},
    {"sr", "Serbian"},  {"mk", "Macedonian"}, {"be", "Belarusian"}, {"id", "Indonesian"},
    {"ms", "Malay"},    {"hi", "Hindi"},      {"ga", "Irish"},      {"eu", "Basque"},
    {"gl", "Galician"}, {"sq", "Albanian"},   {"bs", "Bosnian"},    {"kk", "Kazakh"},
};
// Captions the program's own dictionaries give those columns.
constexpr LanguageCode kNativeCaptions[] = {
    {"de", "Deutsch"},
    {"fr",
     "Fran\xE7"
     "ais"},
    {"es", "Espa\xF1ol"},
    {"it", "Italiano"},
    {"nl", "Nederlands"},
};

// Gives the English name for a language code, or an empty view for an unknown one. The view points
// into the constant table, not into the argument, so it outlives the caller's string.
std::string_view NameOfCode(std::string_view language) {
  // "de", "de_DE", "de-AT", "de_DE.UTF-8": the part before the region.
  const std::size_t cut = language.find_first_of("_-.@");
  // Without a separator cut is npos and substr keeps the whole text. "de_DE.UTF-8" is cut at 2,
  // giving "de" and then "German".
  const std::string_view code = language.substr(0, cut);
  for (const LanguageCode& l : kLanguageCodes)
    if (rtl::SameText(l.Code, code)) return l.Name;
  return {};
}

// The reverse of NameOfCode, which also accepts the native captions: "German" and "Deutsch" both
// give "de". Unknown names give an empty view.
std::string_view CodeOfName(std::string_view name) {
  for (const LanguageCode& l : kLanguageCodes)
    if (rtl::SameText(l.Name, name)) return l.Code;
  for (const LanguageCode& l : kNativeCaptions)
    if (rtl::SameText(l.Name, name)) return l.Code;
  return {};
}

std::string EntryText(const TLanguageItem& entry, int column) {
  std::string text;
  entry.GetTextAt(column, text);
  return text;
}

// Joins the filled remark columns into "Name: text" lines, the form RemarksInto takes apart again.
// Catalog field columns are left out because CatalogOf puts them into message fields of their own.
std::string RemarksOf(TItemSession& d, const TLanguageItem& entry) {
  std::string remarks;
  for (int c = 0; c < d.GetLanguageCount(); ++c) {
    const TLanguage* lang = d.GetLanguages()->Language(c);
    if (!lang->IsRemark || IsCatalogFieldColumn(lang->Name)) continue;
    const std::string text = EntryText(entry, c);
    if (text.empty()) continue;
    if (!remarks.empty()) remarks += '\n';
    remarks += ToCatalogText(lang->Name) + ": " + ToCatalogText(text);
  }
  return remarks;
}

// The remark column of that name, made when the dictionary lacks it.
int RemarkColumn(TItemSession& d, const std::string& name) {
  // An existing column is returned whatever its kind. Making one raises the language count, so a
  // caller holding a row of texts must resize it before using the returned index.
  const int k = d.GetLanguages()->IndexOf(name);
  if (k != -1) return k;
  auto lang = std::make_unique<TLanguage>();
  lang->Name = name;
  lang->Caption = name;
  lang->Tag = "-" + name + ":";
  lang->IsRemark = true;
  TLanguage* added = d.AddLanguage(lang);
  return added ? added->Index : d.GetLanguages()->IndexOf(name);
}

// "Name: text" lines to their remark columns; a line that names no column (a translator's
// own note) goes to the first remark column, "Remark" when there is none. Only a file the
// program wrote itself (Ours) makes columns of the names it finds; another tool's comment
// ("Translators: ...") names no column of ours and stays a comment.
void RemarksInto(TItemSession& d, const std::string& remarks, std::vector<std::string>& texts, bool ours) {
  // The loop also runs when start equals the size, which covers empty remarks and a trailing line
  // break; the empty line found there is skipped.
  std::size_t start = 0;
  while (start <= remarks.size()) {
    std::size_t end = remarks.find('\n', start);
    if (end == std::string::npos) end = remarks.size();
    const std::string line = FromCatalogText(std::string_view(remarks).substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    const std::size_t colon = line.find(": ");
    int column = -1;
    std::string text = line;
    // A name counts only when no blank or tab stands before the colon. "Note: x" has its colon at
    // 4 and first blank at 5, so "Note" is looked up; in "See also: x" the blank at 3 comes first
    // and the line is a plain note.
    const int named = colon != std::string::npos && colon > 0 && line.find_first_of(" \t") >= colon
                          ? d.GetLanguages()->IndexOf(line.substr(0, colon))
                          : -1;
    const bool remarkNamed = named != -1 && d.GetLanguages()->Language(named)->IsRemark &&
                             !IsCatalogFieldColumn(d.GetLanguages()->Language(named)->Name);
    // A prefix that matches a language column or a catalog field column is refused even for our
    // own files, so a remark cannot overwrite a source text, a translation or a context.
    if (colon != std::string::npos && colon > 0 && line.find_first_of(" \t") >= colon &&
        (remarkNamed || (ours && named == -1 && !IsCatalogFieldColumn(line.substr(0, colon))))) {
      column = RemarkColumn(d, line.substr(0, colon));
      text = line.substr(colon + 2);
    } else {
      // The line is stored whole here, prefix included, because its prefix named no usable column.
      for (int c = 0; c < d.GetLanguageCount() && column == -1; ++c)
        if (d.GetLanguages()->Language(c)->IsRemark &&
            !IsCatalogFieldColumn(d.GetLanguages()->Language(c)->Name))
          column = c;
      if (column == -1) column = RemarkColumn(d, "Remark");
    }
    // RemarkColumn may just have added a column, so the row must grow before it is indexed.
    texts.resize(static_cast<std::size_t>(d.GetLanguageCount()));
    std::string& cell = texts[static_cast<std::size_t>(column)];
    // Several lines for one column are collected in its cell, separated by the dictionary's own
    // line break.
    cell = cell.empty() ? text : cell + "\r\n" + text;
  }
}

}  // namespace

// The default language column serves as the source text throughout; null when the dictionary has
// none.
const TLanguage* DefaultColumn(TItemSession& d) {
  const int c = DefaultLanguageIndex(d);
  return c == -1 ? nullptr : d.GetLanguages()->Language(c);
}

// Looks only to the right of the default column and skips remark columns. With German, English
// (default), Remark, French the result is French, not German. Null when there is no default column
// or no language follows it.
const TLanguage* FirstTargetColumn(TItemSession& d) {
  const int source = DefaultLanguageIndex(d);
  for (int c = source + 1; source != -1 && c < d.GetLanguageCount(); ++c)
    if (!d.GetLanguages()->Language(c)->IsRemark) return d.GetLanguages()->Language(c);
  return nullptr;
}

// Formats seconds since 1970 as a UTC minute; 90061 gives "1970-01-02 01:01+0000". Negative times
// count as 0.
std::string CatalogDate(long long Changed) {
  long long seconds = Changed < 0 ? 0 : Changed;
  // SOURCE_DATE_EPOCH is the usual way to get reproducible output: when set, it replaces the given
  // time, so equal input yields an equal date.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    char* end = nullptr;
    const long long v = std::strtoll(epoch, &end, 10);
    // The variable counts only if it was read to its last character and is not negative; "12x" is
    // ignored and the given time stays.
    if (*end == '\0' && v >= 0) seconds = v;
  }
  // The calendar of UTC by the standard library (gmtime_r is not on every system).
  const std::chrono::sys_seconds at{std::chrono::seconds(seconds)};
  // Rounding down to whole days yields the calendar date, and the remainder within the day yields
  // hours and minutes.
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{at - day};
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d+0000", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  return buf;
}

// Returns the gettext plural rule for a language code, ignoring its region, so "pt_BR" uses the
// rule of "pt". Languages without an entry, such as "ro" or "ar", give an empty string, which
// callers must expect.
std::string CatalogPluralForms(const std::string& Language) {
  constexpr std::string_view kOther = "nplurals=2; plural=(n != 1);";
  constexpr std::string_view kOne = "nplurals=1; plural=0;";
  // Worked through: 21 gives form 0, 22 gives 1, and 11 and 12 both give 2, because the n%100
  // tests take the teens out of the first two forms.
  constexpr std::string_view kSlavic =
      "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : "
      "2);";
  // Reuses LanguageCode as a plain pair; Name holds the plural rule here, not a language name.
  static constexpr LanguageCode kForms[] = {
      {"en", kOther},
      {"de", kOther},
      {"nl", kOther},
      {"da", kOther},
      {"sv", kOther},
      {"nb", kOther},
      {"fi", kOther},
      {"it", kOther},
      {"es", kOther},
      {"pt", kOther},
      {"el", kOther},
      {"hu", kOther},
      {"bg", kOther},
      {"et", kOther},
      {"ca", kOther},
      {"he", kOther},
      {"tr", kOther},
      {"is", kOther},
      {"eu", kOther},
      {"gl", kOther},
      {"sq", kOther},
      {"fr", "nplurals=2; plural=(n > 1);"},
      {"ru", kSlavic},
      {"uk", kSlavic},
      {"be", kSlavic},
      {"sr", kSlavic},
      {"hr", kSlavic},
      {"bs", kSlavic},
      {"pl", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"},
      {"cs", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
      {"sk", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;"},
      {"ja", kOne},
      {"zh", kOne},
      {"ko", kOne},
      {"th", kOne},
      {"vi", kOne},
      {"id", kOne},
      {"ms", kOne},
  };
  const std::string_view code = std::string_view(Language).substr(0, Language.find_first_of("_-.@"));
  for (const LanguageCode& l : kForms)
    if (rtl::SameText(l.Code, code)) return std::string(l.Name);
  return {};
}

// Turns CRLF and a lone CR into one LF, then encodes as UTF-8: "a\r\nb\rc" becomes "a\nb\nc".
// Sources are compared byte for byte when matching, so this normalising has to stay the same for
// export and import.
std::string ToCatalogText(std::string_view ansi) {
  std::string s;
  s.reserve(ansi.size());
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\r') {
      s += '\n';
      if (i + 1 < ansi.size() && ansi[i + 1] == '\n') ++i;
    } else {
      s += ansi[i];
    }
  }
  return rtl::AnsiToUtf8(s);
}

// The reverse of ToCatalogText: LF, CR and CRLF each become one CRLF. A text can therefore grow,
// at most by one byte per line break.
std::string FromCatalogText(std::string_view utf8) {
  // Most texts are plain ASCII on one line: the same bytes.
  if (std::all_of(utf8.begin(), utf8.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\n' && c != '\r'; }))
    return std::string(utf8);
  const std::string ansi = rtl::Utf8ToAnsi(utf8);
  std::string s;
  s.reserve(ansi.size());
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    // The CR of a pair is dropped here and the LF after it writes both bytes, so an existing CRLF
    // is not doubled.
    if (ansi[i] == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') continue;
    if (ansi[i] == '\n' || ansi[i] == '\r')
      s += "\r\n";
    else
      s += ansi[i];
  }
  return s;
}

// Derives the id from content alone, so equal context and source always give the same id, and a
// changed number in the context gives another one. The result is "m" and 16 hex digits, 17
// characters that fit the buffer with their terminator.
std::string CatalogId(std::string_view Context, std::string_view Source) {
  // FNV-1a over context, a separator and source.
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&h](std::string_view s) {
    for (unsigned char ch : s) {
      h ^= ch;
      h *= 1099511628211ull;
    }
  };
  mix(Context);
  // The separator keeps the border between the parts: without it, "ab" with "c" would hash like
  // "a" with "bc".
  mix(std::string_view("\x04", 1));
  mix(Source);
  char id[20];
  std::snprintf(id, sizeof id, "m%016llx", static_cast<unsigned long long>(h));
  return id;
}

// Splits "src/main.cpp:42" into "src/main.cpp" and 42. A reference without a usable line number
// comes back whole with 0.
FW_GCC12_BUG105329_BEGIN
std::pair<std::string, int> SplitReference(const std::string& Reference) {
  const std::size_t colon = Reference.rfind(':');
  // Only one to six digits after the last colon count as a line number, which also keeps std::stoi
  // within range. In "C:\a.txt" the text after the colon is no number, so the path stays whole.
  if (colon == std::string::npos || colon + 1 == Reference.size() || colon + 7 < Reference.size() ||
      Reference.find_first_not_of("0123456789", colon + 1) != std::string::npos)
    return {Reference, 0};
  return {Reference.substr(0, colon), std::stoi(Reference.substr(colon + 1))};
}

// Tells the columns that have a message field of their own from ordinary remarks, ignoring case.
// RemarksOf and RemarksInto both rely on it to keep the two apart.
bool IsCatalogFieldColumn(std::string_view Name) {
  for (std::string_view c : kOriginColumns)
    if (rtl::SameText(c, Name)) return true;
  return rtl::SameText(Name, kReferenceColumn) || rtl::SameText(Name, kPreviousColumn) ||
         rtl::SameText(Name, kContextColumn);
}

// True only if every origin column is present; one missing column is enough for false.
bool HoldsFormTexts(TItemSession& d) {
  for (std::string_view c : kOriginColumns)
    if (d.GetLanguages()->IndexOf(std::string(c)) == -1) return false;
  return true;
}

// Recognises the bare numbers CatalogOf gives to repeated texts: "#1" and "#12" qualify, while
// "#", "#1a" and "menu#1" do not.
bool IsNumberedContext(std::string_view Context) {
  return Context.size() >= 2 && Context[0] == '#' &&
         Context.find_first_not_of("0123456789", 1) == std::string_view::npos;
}

// Builds the messages in two passes, since a number is needed only when a context and text occur
// more than once, which is not known until all entries are counted. Entries with an empty source
// text are left out. With a null Target the messages carry no translations; without a default
// column the catalog has no messages.
TCatalog CatalogOf(TItemSession& d, const TLanguage* Target) {
  TCatalog catalog;
  if (Target) catalog.Language = CatalogLanguageOf(*Target);
  const TLanguage* source = DefaultColumn(d);
  if (!source) return catalog;
  const int contextColumn = d.GetLanguages()->IndexOf(std::string(kContextColumn));
  struct {
    int origin[4];
    int reference, previous;
  } fields{};
  for (int i = 0; i < 4; ++i) fields.origin[i] = d.GetLanguages()->IndexOf(std::string(kOriginColumns[i]));
  // The origin is built only from all four columns, so clearing the last index lets one test stand
  // for the whole set.
  if (fields.origin[0] == -1 || fields.origin[1] == -1 || fields.origin[2] == -1) fields.origin[3] = -1;
  fields.reference = d.GetLanguages()->IndexOf(std::string(kReferenceColumn));
  fields.previous = d.GetLanguages()->IndexOf(std::string(kPreviousColumn));
  auto ownContext = [&](const TLanguageItem& entry) {
    return contextColumn == -1 ? std::string() : EntryText(entry, contextColumn);
  };
  // Entries with a context of their own are told apart by it; the others by a number.
  std::map<std::pair<std::string, std::string>, int> uses;
  for (int e = 0; e < d.EntryCount(); ++e) {
    const std::string text = EntryText(*d.GetEntry(e), source->Index);
    if (!text.empty()) ++uses[{ownContext(*d.GetEntry(e)), text}];
  }
  std::map<std::string, int> seen;
  for (int e = 0; e < d.EntryCount(); ++e) {
    const TLanguageItem& entry = *d.GetEntry(e);
    const std::string text = EntryText(entry, source->Index);
    if (text.empty()) continue;
    TCatalogMessage m;
    m.Entry = e;
    const std::string own = ownContext(entry);
    if (!own.empty()) m.Context = ToCatalogText(own);
    // Two entries "Open" without a context become "#1" and "#2" in entry order, while a single
    // "Close" keeps an empty context. With the context "menu" they become "menu#1" and "menu#2".
    if (uses[{own, text}] > 1) m.Context += "#" + std::to_string(++seen[own + '\x04' + text]);
    m.Source = ToCatalogText(text);
    // When the target is the source column itself, the translation stays empty.
    if (Target && Target->Index != source->Index) m.Target = ToCatalogText(EntryText(entry, Target->Index));
    m.Remarks = RemarksOf(d, entry);
    if (fields.origin[3] != -1) {
      const std::string object = EntryText(entry, fields.origin[2]),
                        property = EntryText(entry, fields.origin[3]);
      const std::string parent = EntryText(entry, fields.origin[0]), cls = EntryText(entry, fields.origin[1]);
      // Parent "MainForm", object "Button1", property "Caption" and class "TButton" give
      // "MainForm.Button1.Caption (TButton)". An object equal to its parent is named once, and
      // empty parts leave no stray dot.
      std::string origin = parent;
      if (!object.empty() && object != parent) origin += (origin.empty() ? "" : ".") + object;
      if (!property.empty()) origin += (origin.empty() ? "" : ".") + property;
      if (!cls.empty()) origin += " (" + cls + ")";
      m.Origin = ToCatalogText(origin);
    }
    if (fields.reference != -1) {
      const std::string refs = ToCatalogText(EntryText(entry, fields.reference));
      // One reference per line; empty lines are skipped, and the minimum turns npos into the end
      // for the last line.
      for (std::size_t at = 0; at < refs.size();) {
        const std::size_t end = std::min(refs.find('\n', at), refs.size());
        if (end > at) m.References.push_back(refs.substr(at, end - at));
        at = end + 1;
      }
    }
    // An earlier text is passed on only beside a translation, as there is nothing to recheck
    // without one.
    if (fields.previous != -1 && !m.Target.empty())
      m.Previous = ToCatalogText(EntryText(entry, fields.previous));
    // Computed last, because the id must cover the context with its number.
    m.Id = CatalogId(m.Context, m.Source);
    catalog.Messages.push_back(std::move(m));
  }
  return catalog;
}
FW_GCC12_BUG105329_END

TCatalogResult UpdateFromCatalog(TItemSession& d, const TCatalog& catalog, const TLanguage& Target,
                                 bool WithRemarks, bool AddUnmatched) {
  // Each message ends in one of three ways: it matches an entry, repeats a new message from the
  // same catalog, or matches nothing and is added or left. Text changes and new rows are only
  // collected in the loop and applied after it, so the entry indexes stay valid meanwhile.
  const int previous = d.GetLanguages()->IndexOf(std::string(kPreviousColumn));
  std::vector<int> checked;  // entries whose Previous text a message cleared
  TCatalogResult result;
  result.Fuzzy = catalog.Fuzzy;
  const int source = DefaultLanguageIndex(d);
  if (source == -1) throw ELangException("The dictionary has no language column to match entries by");
  // (context, source) -> entry, as the export names the entries; source -> its first entry.
  // A new entry (not yet in the dictionary) is -2 - its row.
  const auto keyOf = [](const std::string& context, const std::string& text) {
    std::string key;
    key.reserve(context.size() + 1 + text.size());
    key += context;
    key += '\x04';
    key += text;
    return key;
  };
  // bySource holds only the entries of a numbered context: those without a context are
  // found in byKey under the empty context.
  std::unordered_map<std::string, int> byKey;
  std::unordered_map<std::string, int> bySource;
  {
    // Indexing through CatalogOf gives the entries the same contexts and numbers as an export
    // would, so "#2" finds the second of the equal texts. In bySource, emplace keeps the first
    // entry of each text.
    const TCatalog current = CatalogOf(d, nullptr);
    byKey.reserve(current.Messages.size() + catalog.Messages.size());
    for (const TCatalogMessage& m : current.Messages) {
      byKey.emplace(keyOf(m.Context, m.Source), m.Entry);
      if (IsNumberedContext(m.Context)) bySource.emplace(m.Source, m.Entry);
    }
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<TItemSession::TTextChange> changes;  // made at once: one pass per column
  int contextColumn = -1;
  for (const TCatalogMessage& msg : catalog.Messages) {
    const std::string text = FromCatalogText(msg.Target);
    int at = -1;
    bool found = false;
    const std::string key = keyOf(msg.Context, msg.Source);
    if (auto k = byKey.find(key); k != byKey.end()) {
      at = k->second;
      found = true;
    } else if (msg.Context.empty() || IsNumberedContext(msg.Context)) {
      // Covers numbering that has changed since the export. A message "#1" whose text now occurs
      // once is found under the empty context; one without a context whose text now occurs twice
      // goes to the first numbered entry. A message with a context of its own must match exactly.
      if (auto u = msg.Context.empty() ? byKey.end() : byKey.find(keyOf({}, msg.Source)); u != byKey.end()) {
        at = u->second;
        found = true;
      } else if (auto s = bySource.find(msg.Source); s != bySource.end()) {
        at = s->second;
        found = true;
      }
    }
    if (found && at >= 0) {
      // A translation counts as a check of the entry even if it equals the present text, so the
      // earlier text is noted for clearing in both cases.
      if (previous != -1 && !text.empty() && !EntryText(*d.GetEntry(at), previous).empty())
        checked.push_back(at);
      // An empty translation never erases an existing one; it counts as unchanged.
      if (text.empty() || EntryText(*d.GetEntry(at), Target.Index) == text) {
        ++result.Unchanged;
      } else {
        changes.push_back({at, Target.Index, text});
        ++result.Updated;
      }
      continue;
    }
    if (found) {  // a message the file already gave: it fills what the first left empty
      // Undoes the coding of pending rows: -2 is row 0 and -4 is row 2. The value -1 stays free
      // for "no entry".
      std::vector<std::string>& row = rows[static_cast<std::size_t>(-2 - at)];
      std::string& cell = row[static_cast<std::size_t>(Target.Index)];
      // The first filled translation wins. If the target is the source column, the cell already
      // holds the source text and is left alone.
      if (cell.empty() && !text.empty() && Target.Index != source) cell = text;
      ++result.Unchanged;
      continue;
    }
    if (!AddUnmatched) {
      ++result.Left;
      continue;
    }
    std::vector<std::string> row(static_cast<std::size_t>(d.GetLanguageCount()));
    if (WithRemarks) RemarksInto(d, msg.Remarks, row, catalog.Ours);
    const bool ownContext = !msg.Context.empty() && !IsNumberedContext(msg.Context);
    if (ownContext && contextColumn == -1) contextColumn = RemarkColumn(d, std::string(kContextColumn));
    // The remarks or the context may have added columns since the row was made.
    row.resize(static_cast<std::size_t>(d.GetLanguageCount()));
    row[static_cast<std::size_t>(source)] = FromCatalogText(msg.Source);
    if (Target.Index != source) row[static_cast<std::size_t>(Target.Index)] = text;
    if (ownContext) row[static_cast<std::size_t>(contextColumn)] = FromCatalogText(msg.Context);
    // Taken before the push, while the size still equals the index this row will get.
    const int pending = -2 - static_cast<int>(rows.size());
    rows.push_back(std::move(row));
    byKey.emplace(key, pending);
    if (IsNumberedContext(msg.Context)) bySource.emplace(msg.Source, pending);
    ++result.Added;
  }
  // These changes and the clearing after them use entry indexes from before the insert, so both
  // must come before AddEntries.
  d.ReplaceTexts(changes);
  for (int e : checked) RemoveTextAt(d, e, previous);
  for (std::vector<std::string>& row : rows) row.resize(static_cast<std::size_t>(d.GetLanguageCount()));
  d.AddEntries(rows);
  return result;
}

void CheckCatalogTexts(const TCatalog& catalog, const std::string& Source, const std::string& Target,
                       bool Lossy, bool FirstPlural, int& Replaced, int& Cut) {
  // Examines the texts without touching a dictionary. Replaced and Cut are added to, not reset, so
  // the caller sets their starting values. A plural message throws unless FirstPlural is set.
  for (const TCatalogMessage& m : catalog.Messages) {
    if (m.Plural && !FirstPlural)
      throw EImportError(TImportProblem::Plural,
                         "The message \"" + m.Source.substr(0, 60) +
                             "\" has plural forms, which a dictionary text cannot hold");
    // Pairs each text with the column name to report. The length check below starts at half the
    // limit, because an LF of one byte becomes a CRLF of two and a text can at most double.
    const std::pair<const std::string*, const std::string*> texts[] = {
        {&m.Source, &Source}, {&m.Target, &Target}, {&m.Remarks, &kRemarksName}, {&m.Context, &kContextName}};
    for (const auto& [text, column] : texts) {
      if (text->empty()) continue;
      int lost = 0;
      TextToCodePage(*text, *column, Lossy, &lost);
      Replaced += lost;
      // The context and the remarks are kept line by line, each in a column of its own. A
      // text of at most a word's bytes fits whatever its line breaks become.
      if (text != &m.Remarks && text->size() > kMaxWordBytes / 2)
        CheckWordLength(FromCatalogText(*text), *column, Lossy, Cut);
    }
  }
}

// Appends one entry per message without looking for existing ones, unlike UpdateFromCatalog, so
// repeated messages give repeated entries. Missing source and target columns are created, the
// source as English when no language is given.
void AddCatalogEntries(TItemSession& d, const TCatalog& catalog, const std::string& SourceLanguage) {
  const TLanguage* source = DefaultColumn(d);
  if (!source) source = &AddCatalogColumn(d, SourceLanguage.empty() ? "English" : SourceLanguage);
  const int sourceIndex = source->Index;
  int targetIndex = -1;
  if (!catalog.Language.empty()) {
    TLanguage* target = ColumnForCatalogLanguage(d, catalog.Language);
    if (!target) target = &AddCatalogColumn(d, catalog.Language);
    // If the catalog's language leads to the source column, the index stays -1 and the
    // translations are not stored, which keeps them from overwriting the source texts.
    if (target->Index != sourceIndex) targetIndex = target->Index;
  }
  std::vector<std::vector<std::string>> rows;
  rows.reserve(catalog.Messages.size());
  int contextColumn = -1;
  for (const TCatalogMessage& msg : catalog.Messages) {
    std::vector<std::string> texts(static_cast<std::size_t>(d.GetLanguageCount()));
    RemarksInto(d, msg.Remarks, texts, catalog.Ours);
    const bool ownContext = !msg.Context.empty() && !IsNumberedContext(msg.Context);
    if (ownContext && contextColumn == -1) contextColumn = RemarkColumn(d, std::string(kContextColumn));
    // Both steps above can add columns, so the row is widened before the fixed cells are written.
    texts.resize(static_cast<std::size_t>(d.GetLanguageCount()));
    texts[static_cast<std::size_t>(sourceIndex)] = FromCatalogText(msg.Source);
    if (targetIndex != -1) texts[static_cast<std::size_t>(targetIndex)] = FromCatalogText(msg.Target);
    if (ownContext) texts[static_cast<std::size_t>(contextColumn)] = FromCatalogText(msg.Context);
    rows.push_back(std::move(texts));
  }
  // One insert for every message: entry by entry, the position tables shift each time.
  for (std::vector<std::string>& row : rows) row.resize(static_cast<std::size_t>(d.GetLanguageCount()));
  d.AddEntries(rows);
}

// Tries every language column for an exact name or caption before comparing codes. For "de_AT" a
// column of that very name wins over "German", even if "German" stands further left; without it,
// "German" or "Deutsch" is accepted. Null when nothing fits.
TLanguage* ColumnForCatalogLanguage(TItemSession& d, const std::string& Language) {
  if (Language.empty()) return nullptr;
  const std::string_view name = NameOfCode(Language);
  for (int c = 0; c < d.GetLanguageCount(); ++c) {
    TLanguage* lang = d.GetLanguages()->Language(c);
    if (lang->IsRemark) continue;
    if (rtl::SameText(lang->Name, Language) || rtl::SameText(lang->Caption, Language)) return lang;
  }
  for (int c = 0; c < d.GetLanguageCount(); ++c) {
    TLanguage* lang = d.GetLanguages()->Language(c);
    // An unknown code has no name to compare, so only the exact pass can find its column.
    if (lang->IsRemark || name.empty()) continue;
    const std::string code = Language.substr(0, Language.find_first_of("_-.@"));
    if (rtl::SameText(lang->Name, name) || rtl::SameText(CodeOfName(lang->Name), code) ||
        rtl::SameText(CodeOfName(lang->Caption), code))
      return lang;
  }
  return nullptr;
}

// "de_AT" gives "German"; an unknown code serves as the name itself, converted to the dictionary's
// encoding.
std::string CatalogLanguageName(const std::string& Language) {
  const std::string_view known = NameOfCode(Language);
  return FromCatalogText(known.empty() ? std::string_view(Language) : known);
}

TLanguage& AddCatalogColumn(TItemSession& d, const std::string& Language) {
  const std::string name = CatalogLanguageName(Language);
  auto lang = std::make_unique<TLanguage>();
  lang->Name = name;
  lang->Caption = name;
  lang->Tag = "-" + name + ":";
  TLanguage* added = d.AddLanguage(lang);
  // Without a newly added column, the one bearing that name is looked up and returned instead.
  if (added) return *added;
  return *d.GetLanguages()->Language(d.GetLanguages()->IndexOf(name));
}

// Tries the name, then the caption, so a column captioned "Deutsch" gives "de" whatever its name,
// unless the name is itself a known language. With neither known, the name stands in for the code,
// and ColumnForCatalogLanguage can match it by its exact pass.
std::string CatalogLanguageOf(const TLanguage& Column) {
  std::string_view code = CodeOfName(Column.Name);
  if (code.empty()) code = CodeOfName(Column.Caption);
  return code.empty() ? ToCatalogText(Column.Name) : std::string(code);
}
