// The text exchange format: one line per text, the column's Tag, ">" and the text with its
// line breaks encoded; entries separated by an empty line. Lines end with CR LF; the
// reader also takes CR or LF alone.

#include <cerrno>
#include <cstring>
#include <string_view>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryErrors.h"
#include "localiser/DictionaryFiles.h"
#include "localiser/TextFormat.h"
#include "platform/rtl/Files.h"

namespace {

// Splits at CR LF, CR or LF; a break at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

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
          lines.push_back(d.GetLanguages()->Language(c)->Tag + ">" + EncodeLineBreaks(d.WordList(c)->Word(p)));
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
// text goes to the existing column of that name.
void LoadTextFormat(TItemSession& d, const std::string& FileName) {
  d.ClearStorageError();
  try {
    std::string bytes;
    if (!rtl::ReadFileBytes(FileName, bytes))
      throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    const std::vector<std::string> lines = SplitLines(bytes);
    const int columnsBefore = d.GetLanguageCount();
    const std::size_t n = lines.size();
    std::vector<std::vector<std::string>> blocks;
    std::size_t i = 0;
    while (i < n) {
      std::vector<std::string> texts(static_cast<std::size_t>(d.GetLanguageCount()));
      while (i < n && TrimBlanks(lines[i]).empty()) ++i;
      if (i >= n) break;
      while (i < n && !lines[i].empty()) {
        const std::string& line = lines[i];
        int column = -1;
        std::size_t at = 0;
        for (int c = 0; c < d.GetLanguageCount() && column == -1; ++c) {
          const std::string& tag = d.GetLanguages()->Language(c)->Tag;
          if (tag.empty()) continue;
          at = line.find(tag);
          if (at != std::string::npos) {
            column = c;
            at += tag.size() + 1;  // the text starts after the Tag and one more character
          }
        }
        if (column == -1) {
          const std::size_t g = line.find('>');
          if (g == std::string::npos) {
            ++i;
            continue;
          }
          auto lang = std::make_unique<TLanguage>();
          lang->Tag = line.substr(0, g);
          lang->Name = g >= 2 ? line.substr(1, g - 2) : std::string();
          lang->Caption = lang->Name;
          lang->IsRemark = false;
          lang->Numbered = true;
          const std::string name = lang->Name;
          if (d.AddLanguage(lang)) {
            texts.emplace_back();
            continue;  // the same line again, now with a column for its Tag
          }
          column = d.GetLanguages()->IndexOf(name);
          at = g + 1;
        }
        if (at < line.size()) texts[static_cast<std::size_t>(column)] = DecodeLineBreaks(line.substr(at));
        ++i;
      }
      blocks.push_back(std::move(texts));
      ++i;
    }
    // Every entry gets a text per column, and the entries already there a place in each new
    // column. A file of a few bytes per line could ask for entries times columns far beyond
    // what it holds (each new Tag makes a column, each block an entry); a table that large
    // cannot come from an export of that size. The entries already there are paid for by the
    // table itself up to a few dozen new columns each, so that a small file may still bring
    // a new language to a large dictionary.
    const std::uint64_t existing = static_cast<std::uint64_t>(d.EntryCount());
    const std::uint64_t cells =
        static_cast<std::uint64_t>(blocks.size()) * static_cast<std::uint64_t>(d.GetLanguageCount()) +
        existing * static_cast<std::uint64_t>(d.GetLanguageCount() - columnsBefore);
    if (cells > 16 * static_cast<std::uint64_t>(bytes.size()) + 64 * existing + (std::uint64_t(1) << 16))
      throw ELangException("The text file \"" + FileName +
                           "\" holds more columns and entries than its size allows");
    // Columns made by later blocks are empty in the earlier ones.
    for (auto& block : blocks) block.resize(static_cast<std::size_t>(d.GetLanguageCount()));
    d.AddEntries(blocks);
  } catch (const std::exception& e) {
    d.ReportStorageError(e.what(), TDictionaryErrorStyle::MessageDialog);
  }
}
