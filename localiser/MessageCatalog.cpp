#include "localiser/MessageCatalog.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <utility>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryMerge.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Languages a catalog names by code; a column named or captioned either way matches.
struct LanguageCode {
  std::string_view Code;
  std::string_view Name;
};
constexpr LanguageCode kLanguageCodes[] = {
    {"en", "English"},    {"de", "German"},     {"fr", "French"},   {"es", "Spanish"},
    {"it", "Italian"},    {"pt", "Portuguese"}, {"nl", "Dutch"},    {"da", "Danish"},
    {"sv", "Swedish"},    {"nb", "Norwegian"},  {"fi", "Finnish"},  {"pl", "Polish"},
    {"cs", "Czech"},      {"sk", "Slovak"},     {"hu", "Hungarian"}, {"ro", "Romanian"},
    {"ru", "Russian"},    {"uk", "Ukrainian"},  {"el", "Greek"},    {"tr", "Turkish"},
    {"ca", "Catalan"},    {"hr", "Croatian"},   {"sl", "Slovenian"}, {"et", "Estonian"},
    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"bg", "Bulgarian"}, {"is", "Icelandic"},
    {"he", "Hebrew"},     {"vi", "Vietnamese"}, {"ar", "Arabic"},   {"fa", "Persian"},
    {"ja", "Japanese"},   {"zh", "Chinese"},    {"ko", "Korean"},   {"th", "Thai"},
    {"sr", "Serbian"},    {"mk", "Macedonian"}, {"be", "Belarusian"}, {"id", "Indonesian"},
    {"ms", "Malay"},      {"hi", "Hindi"},      {"ga", "Irish"},    {"eu", "Basque"},
    {"gl", "Galician"},   {"sq", "Albanian"},   {"bs", "Bosnian"},  {"kk", "Kazakh"},
};
// Captions the program's own dictionaries give those columns.
constexpr LanguageCode kNativeCaptions[] = {
    {"de", "Deutsch"}, {"fr", "Fran\xE7" "ais"}, {"es", "Espa\xF1ol"}, {"it", "Italiano"}, {"nl", "Nederlands"},
};

std::string_view NameOfCode(std::string_view language) {
  // "de", "de_DE", "de-AT", "de_DE.UTF-8": the part before the region.
  const std::size_t cut = language.find_first_of("_-.@");
  const std::string_view code = language.substr(0, cut);
  for (const LanguageCode& l : kLanguageCodes)
    if (rtl::SameText(l.Code, code)) return l.Name;
  return {};
}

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

std::string RemarksOf(TItemSession& d, const TLanguageItem& entry) {
  std::string remarks;
  for (int c = 0; c < d.GetLanguageCount(); ++c) {
    const TLanguage* lang = d.GetLanguages()->Language(c);
    if (!lang->IsRemark) continue;
    const std::string text = EntryText(entry, c);
    if (text.empty()) continue;
    if (!remarks.empty()) remarks += '\n';
    remarks += ToCatalogText(lang->Name) + ": " + ToCatalogText(text);
  }
  return remarks;
}

// The remark column of that name, made when the dictionary lacks it.
int RemarkColumn(TItemSession& d, const std::string& name) {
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
// own note) goes to the first remark column, "Remark" when there is none.
void RemarksInto(TItemSession& d, const std::string& remarks, std::vector<std::string>& texts) {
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
    if (colon != std::string::npos && colon > 0 && line.find_first_of(" \t") >= colon) {
      column = RemarkColumn(d, line.substr(0, colon));
      text = line.substr(colon + 2);
    } else {
      for (int c = 0; c < d.GetLanguageCount() && column == -1; ++c)
        if (d.GetLanguages()->Language(c)->IsRemark) column = c;
      if (column == -1) column = RemarkColumn(d, "Remark");
    }
    texts.resize(static_cast<std::size_t>(d.GetLanguageCount()));
    std::string& cell = texts[static_cast<std::size_t>(column)];
    cell = cell.empty() ? text : cell + "\r\n" + text;
  }
}

}  // namespace

const TLanguage* DefaultColumn(TItemSession& d) {
  const int c = DefaultLanguageIndex(d);
  return c == -1 ? nullptr : d.GetLanguages()->Language(c);
}

const TLanguage* FirstTargetColumn(TItemSession& d) {
  const int source = DefaultLanguageIndex(d);
  for (int c = source + 1; source != -1 && c < d.GetLanguageCount(); ++c)
    if (!d.GetLanguages()->Language(c)->IsRemark) return d.GetLanguages()->Language(c);
  return nullptr;
}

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

std::string FromCatalogText(std::string_view utf8) {
  const std::string ansi = rtl::Utf8ToAnsi(utf8);
  std::string s;
  s.reserve(ansi.size());
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') continue;
    if (ansi[i] == '\n' || ansi[i] == '\r')
      s += "\r\n";
    else
      s += ansi[i];
  }
  return s;
}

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
  mix(std::string_view("\x04", 1));
  mix(Source);
  char id[20];
  std::snprintf(id, sizeof id, "m%016llx", static_cast<unsigned long long>(h));
  return id;
}

TCatalog CatalogOf(TItemSession& d, const TLanguage* Target) {
  TCatalog catalog;
  if (Target) catalog.Language = CatalogLanguageOf(*Target);
  const TLanguage* source = DefaultColumn(d);
  if (!source) return catalog;
  std::map<std::string, int> uses;
  for (int e = 0; e < d.EntryCount(); ++e) {
    const std::string text = EntryText(*d.GetEntry(e), source->Index);
    if (!text.empty()) ++uses[text];
  }
  std::map<std::string, int> seen;
  for (int e = 0; e < d.EntryCount(); ++e) {
    const TLanguageItem& entry = *d.GetEntry(e);
    const std::string text = EntryText(entry, source->Index);
    if (text.empty()) continue;
    TCatalogMessage m;
    if (uses[text] > 1) m.Context = "#" + std::to_string(++seen[text]);
    m.Source = ToCatalogText(text);
    if (Target && Target->Index != source->Index) m.Target = ToCatalogText(EntryText(entry, Target->Index));
    m.Remarks = RemarksOf(d, entry);
    m.Id = CatalogId(m.Context, m.Source);
    catalog.Messages.push_back(std::move(m));
  }
  return catalog;
}

TCatalogResult UpdateFromCatalog(TItemSession& d, const TCatalog& catalog, const TLanguage& Target) {
  TCatalogResult result;
  result.Fuzzy = catalog.Fuzzy;
  const int source = DefaultLanguageIndex(d);
  if (source == -1) throw ELangException("The dictionary has no language column to match entries by");
  // Context and source -> entry, as the export names the entries sharing a source.
  std::map<std::pair<std::string, std::string>, int> byContext;
  {
    const TCatalog current = CatalogOf(d, nullptr);
    std::size_t m = 0;
    for (int e = 0; e < d.EntryCount() && m < current.Messages.size(); ++e) {
      if (EntryText(*d.GetEntry(e), source).empty()) continue;
      const TCatalogMessage& msg = current.Messages[m++];
      if (!msg.Context.empty()) byContext.emplace(std::make_pair(msg.Context, msg.Source), e);
    }
  }
  std::vector<TIncomingEntry> incoming;
  for (const TCatalogMessage& msg : catalog.Messages) {
    const std::string text = FromCatalogText(msg.Target);
    if (!msg.Context.empty()) {
      auto it = byContext.find({msg.Context, msg.Source});
      if (it != byContext.end()) {
        if (text.empty() || EntryText(*d.GetEntry(it->second), Target.Index) == text) {
          ++result.Unchanged;
        } else {
          ReplaceTextAt(d, it->second, Target.Index, text);
          ++result.Updated;
        }
        continue;
      }
    }
    TIncomingEntry in;
    in.Texts.resize(static_cast<std::size_t>(d.GetLanguageCount()));
    in.Texts[static_cast<std::size_t>(source)] = FromCatalogText(msg.Source);
    if (Target.Index != source) in.Texts[static_cast<std::size_t>(Target.Index)] = text;
    incoming.push_back(std::move(in));
  }
  const TMergeCounts merged = MergeEntries(d, incoming);
  result.Added += merged.Added;
  result.Updated += merged.Updated;
  result.Unchanged += merged.Unchanged;
  return result;
}

void AddCatalogEntries(TItemSession& d, const TCatalog& catalog, const std::string& SourceLanguage) {
  const TLanguage* source = DefaultColumn(d);
  if (!source) source = &AddCatalogColumn(d, SourceLanguage.empty() ? "English" : SourceLanguage);
  const int sourceIndex = source->Index;
  int targetIndex = -1;
  if (!catalog.Language.empty()) {
    TLanguage* target = ColumnForCatalogLanguage(d, catalog.Language);
    if (!target) target = &AddCatalogColumn(d, catalog.Language);
    if (target->Index != sourceIndex) targetIndex = target->Index;
  }
  for (const TCatalogMessage& msg : catalog.Messages) {
    std::vector<std::string> texts(static_cast<std::size_t>(d.GetLanguageCount()));
    RemarksInto(d, msg.Remarks, texts);
    texts.resize(static_cast<std::size_t>(d.GetLanguageCount()));
    texts[static_cast<std::size_t>(sourceIndex)] = FromCatalogText(msg.Source);
    if (targetIndex != -1) texts[static_cast<std::size_t>(targetIndex)] = FromCatalogText(msg.Target);
    rtl::TStringList row;
    for (const std::string& t : texts) row.Add(t);
    d.AddEntry(row);
  }
}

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
    if (lang->IsRemark || name.empty()) continue;
    const std::string code = Language.substr(0, Language.find_first_of("_-.@"));
    if (rtl::SameText(lang->Name, name) || rtl::SameText(CodeOfName(lang->Name), code) ||
        rtl::SameText(CodeOfName(lang->Caption), code))
      return lang;
  }
  return nullptr;
}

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
  if (added) return *added;
  return *d.GetLanguages()->Language(d.GetLanguages()->IndexOf(name));
}

std::string CatalogLanguageOf(const TLanguage& Column) {
  std::string_view code = CodeOfName(Column.Name);
  if (code.empty()) code = CodeOfName(Column.Caption);
  return code.empty() ? ToCatalogText(Column.Name) : std::string(code);
}
