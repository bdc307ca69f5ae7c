// The text exchange format: one line per text, the column's Tag, ">" and the text with its
// line breaks encoded; entries separated by an empty line. Lines end with CR LF; the
// reader also takes CR or LF alone.

#include <cerrno>
#include <cstring>
#include <string_view>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryErrors.h"
#include "localiser/DictionaryFiles.h"
#include "localiser/ExchangeTable.h"
#include "localiser/TextFormat.h"
#include "platform/rtl/Files.h"

namespace {

// The lines with CR LF after each, over the file, the old file kept as its backup.
void WriteLines(const std::string& FileName, const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  WriteFileWithBackup(FileName, bytes);
}

}  // namespace

void SaveTextFormat(TItemSession& d, const std::string& FileName) {
  d.ClearStorageError();
  try {
    std::vector<std::string> lines;
    for (int e = 0; e < d.EntryCount(); ++e) {
      const TLanguageItem* entry = d.GetEntry(e);
      for (int c = 0; c < d.GetLanguageCount(); ++c) {
        const int p = entry->PositionAt(c);
        if (p != -1)
          lines.push_back(d.GetLanguages()->Language(c)->Tag + ">" +
                          EncodeLineBreaks(d.WordList(c)->Word(p)));
      }
      lines.emplace_back();
    }
    WriteLines(FileName, lines);
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}

void SaveTextFormatByLanguage(TItemSession& d, const std::string& FileName, const TLanguage& Lang) {
  if (!d.GetLanguages()->Exists(Lang.Name))
    throw ELangException("Language not registration.\r\nThis is " + Lang.Caption);
  d.ClearStorageError();
  try {
    std::vector<std::string> lines;
    const TOneLangList& list = *d.WordList(Lang.Index);
    std::string text;
    for (int p = 0; p < list.Count(); ++p) {
      const TLanguageItem* entry = list.Entry(p);
      for (int c = 0; c < d.GetLanguageCount(); ++c) {
        entry->GetTextAt(c, text);
        lines.push_back(d.GetLanguages()->Language(c)->Tag + ">" + EncodeLineBreaks(text));
      }
      lines.emplace_back();
    }
    WriteLines(FileName, lines);
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}

// Every block becomes a new entry; existing entries are never matched. Columns are found
// by Tag; a line with an unknown Tag makes a new column from it. A line whose derived
// column name already exists (letter case aside) cannot get a column of its own: its
// text goes to the existing column of that name. The whole file is read and its size
// checked before the dictionary changes.
void LoadTextFormat(TItemSession& d, const std::string& FileName) {
  d.ClearStorageError();
  try {
    std::string bytes;
    if (!rtl::ReadFileBytes(FileName, bytes))
      throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    const TExchangeTable table = ParseTextExchange(bytes, *d.GetLanguages(), false, false);
    const int before = d.GetLanguageCount();
    const std::size_t fresh = table.Columns.size() - static_cast<std::size_t>(before);
    if (!ImportFitsSize(table.Entries.size(), table.Columns.size(),
                        static_cast<unsigned long long>(d.EntryCount()), fresh, bytes.size()))
      throw ELangException("The text file \"" + FileName +
                           "\" holds more columns and entries than its size allows");
    for (std::size_t c = static_cast<std::size_t>(before); c < table.Columns.size(); ++c) {
      auto lang = std::make_unique<TLanguage>();
      lang->Tag = table.Columns[c].Tag;
      lang->Name = table.Columns[c].Name;
      lang->Caption = lang->Name;
      lang->IsRemark = false;
      lang->Numbered = true;
      d.AddLanguage(lang);
    }
    std::vector<std::vector<std::string>> blocks;
    blocks.reserve(table.Entries.size());
    for (const TIncomingEntry& e : table.Entries) blocks.push_back(e.Texts);
    d.AddEntries(blocks);
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}
