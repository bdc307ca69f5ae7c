/*
 * Carries a dictionary's columns and entries between a TExchangeTable in memory and text exchange
 * files, workbooks and other dictionary files. The readers build a table whose texts are code page
 * bytes, proving each conversion from UTF-8 by converting back and comparing; the writers turn
 * such a table into UTF-8 or, for the text exchange, optionally leave the bytes as they are.
 * ApplyTable is the one step that changes a dictionary: it maps table columns to dictionary
 * columns by name, finishes its checks, adds the new columns and then adds or merges the entries.
 * Column positions tie it together, since a text belongs to the column with the same index.
 */
#include "localiser/ExchangeTable.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryFiles.h"
#include "localiser/WordText.h"
#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Splits at CR LF, CR or LF; a break at the very end adds no empty line.
std::vector<std::string> SplitLines(std::string_view bytes) {
  // Empty lines between breaks are kept, because the text exchange ends an entry with one:
  // "a\r\n\r\nb" gives "a", "" and "b".
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    // CR LF is one break, so its LF is stepped over here; otherwise each CR LF would add an empty
    // line and end a block too early.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The length of the UTF-8 character at i (one byte when malformed).
std::size_t CharLength(std::string_view s, std::size_t i) {
  // The lead byte's high bits give the length: 0x41 is below 0x80, so 1; 0xC3 >> 5 is 6, so 2;
  // 0xE2 >> 4 is 14, so 3; 0xF0 >> 3 is 30, so 4. A stray continuation byte such as 0x80 fits none
  // of these and counts as 1.
  const auto lead = static_cast<unsigned char>(s[i]);
  const std::size_t n = lead < 0x80         ? 1
                        : (lead >> 5) == 6  ? 2
                        : (lead >> 4) == 14 ? 3
                        : (lead >> 3) == 30 ? 4
                                            : 1;
  // A character cut off by the end of the text counts as one malformed byte, which also keeps the
  // loop below inside the text.
  if (i + n > s.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

// The first character of a UTF-8 text that the code page cannot hold, or empty.
std::string FirstUnmappable(std::string_view utf8) {
  // Walks character by character and tests each with the same round trip that TextToCodePage makes
  // on the whole text. CharLength returns at least 1, so the walk moves on even through malformed
  // bytes.
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = CharLength(utf8, i);
    const std::string_view c = utf8.substr(i, n);
    if (rtl::AnsiToUtf8(rtl::Utf8ToAnsi(c)) != c) return std::string(c);
    i += n;
  }
  return {};
}

// Tells malformed UTF-8 from a character the page lacks by the shape of c. A valid one-byte
// character is below 0x80, so a single byte of 0x80 or more can only come from CharLength's
// malformed case; it is shown in hex because it cannot stand in a UTF-8 message.
[[noreturn]] void ThrowUnmappable(const std::string& text, const std::string& column, const std::string& c) {
  if (c.size() == 1 && static_cast<unsigned char>(c[0]) >= 0x80) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c[0]));
    throw EImportError(TImportProblem::NotUtf8, "The text \"" + text + "\" of column " + column +
                                                    " holds the byte " + hex + ", which is not UTF-8");
  }
  throw EImportError(TImportProblem::CodePage, "The text \"" + text + "\" of column " + column + " holds \"" +
                                                   c + "\", which code page " +
                                                   rtl::IntToStr(rtl::AnsiCodePage()) + " cannot hold");
}

TExchangeColumn ColumnOf(const TLanguage& l) {
  TExchangeColumn c;
  c.Name = l.Name;
  c.Caption = l.Caption;
  c.Tag = l.Tag;
  c.IsRemark = l.IsRemark;
  c.Numbered = l.Numbered;
  c.Width = l.Width;
  c.UserFlag = l.UserFlag;
  return c;
}

// Decides what counts as an entry for ApplyTable: a row whose texts are empty throughout is passed
// over there, and a table of nothing but such rows is refused.
bool AnyText(const TIncomingEntry& e) {
  return std::any_of(e.Texts.begin(), e.Texts.end(), [](const std::string& t) { return !t.empty(); });
}

// ---- workbook header cells ----

std::string HeaderCell(const TExchangeColumn& c) {
  // The bare-name column is the yardstick: a field gets a line just where it differs from it, so
  // ParseHeaderCell can start from the same ColumnOfName and restore the rest. Name "German" with
  // Caption "Deutsch" and Width 90 gives "German", "caption: Deutsch" and "width: 90" on three
  // lines.
  const TExchangeColumn plain = ColumnOfName(c.Name);
  std::string cell = c.Name;
  auto line = [&](const std::string& l) { cell += "\n" + l; };
  if (c.Caption != plain.Caption) line("caption: " + c.Caption);
  if (c.Tag != plain.Tag) line("tag: " + c.Tag);
  if (c.IsRemark) line("remark");
  if (!c.Numbered) line("not numbered");
  if (c.Width != plain.Width) line("width: " + rtl::IntToStr(c.Width));
  if (c.UserFlag) line("user flag");
  return cell;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

TExchangeColumn ParseHeaderCell(const std::string& cell, int col) {
  std::vector<std::string> lines = SplitLines(cell);
  // An empty cell splits into no lines, yet lines[0] is read next. The added empty line makes it a
  // column with an empty Name and the Tag "-:", which ReadWorkbookTable looks for when it drops
  // unused columns.
  if (lines.empty()) lines.emplace_back();
  TExchangeColumn c = ColumnOfName(lines[0]);
  // The lengths cut off below are those of the prefixes with their blank: 9 for "caption: ", 5 for
  // "tag: ", 7 for "width: ". A width that is no number fails its condition and falls through to
  // the error, so an unknown line stops the read instead of being lost.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (StartsWith(l, "caption: "))
      c.Caption = l.substr(9);
    else if (StartsWith(l, "tag: "))
      c.Tag = l.substr(5);
    else if (l == "remark")
      c.IsRemark = true;
    else if (l == "not numbered")
      c.Numbered = false;
    else if (StartsWith(l, "width: ") && rtl::TryStrToInt(l.substr(7), c.Width))
      continue;
    else if (l == "user flag")
      c.UserFlag = true;
    else
      throw ELangException("The header of sheet column " + rtl::IntToStr(col) + " has the line \"" + l +
                           "\", which is no caption:, tag:, remark, not numbered, width: or user flag");
  }
  return c;
}

}  // namespace

// Name "German" gives Caption "German" and Tag "-German:". HeaderCell and ParseHeaderCell both
// lean on this result, so a change here alters what existing workbook headers mean.
TExchangeColumn ColumnOfName(const std::string& Name) {
  TExchangeColumn c;
  c.Name = Name;
  c.Caption = Name;
  c.Tag = "-" + Name + ":";
  return c;
}

std::string TextToCodePage(const std::string& Utf8Text, const std::string& Column, bool Lossy,
                           int* Replaced) {
  // Plain ASCII is the same bytes in every page.
  if (std::all_of(Utf8Text.begin(), Utf8Text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return Utf8Text;
  // The page can hold the text exactly when converting there and back gives the same bytes. The
  // comparison also catches malformed UTF-8, which does not come back as it was.
  std::string ansi = rtl::Utf8ToAnsi(Utf8Text);
  if (rtl::AnsiToUtf8(ansi) != Utf8Text) {
    if (!Lossy) ThrowUnmappable(Utf8Text, Column, FirstUnmappable(Utf8Text));
    // Counts the text once, however many of its characters were replaced.
    if (Replaced) ++*Replaced;
  }
  return ansi;
}

bool FitsDictionaryWord(std::string_view Text) {
  // The quick test is enough for a short text without line breaks. One with breaks has to be
  // measured in its encoded form, because the markers are what takes up room in a stored word.
  if (Text.size() <= kMaxWordBytes && Text.find_first_of("\r\n") == std::string_view::npos) return true;
  return EncodeLineBreaks(std::string(Text)).size() <= kMaxWordBytes;
}

std::string CutToDictionaryWord(std::string_view Text) {
  // A text that fits comes back byte for byte, without the trip through the encoded form.
  if (FitsDictionaryWord(Text)) return std::string(Text);
  return DecodeLineBreaks(EncodeLineBreaks(std::string(Text)));
}

// Text and Column are in different encodings: Text holds code page bytes and is converted for the
// message, while Column goes into it as given, so callers pass the column name as UTF-8.
void CheckWordLength(const std::string& Text, const std::string& Column, bool Lossy, int& Cut) {
  if (FitsDictionaryWord(Text)) return;
  if (Lossy) {
    // The text itself stays as it is here; lossy reading just records that it is too long.
    ++Cut;
    return;
  }
  const std::string shown = rtl::AnsiToUtf8(Text);
  throw EImportError(TImportProblem::TooLong, "The text \"" + shown.substr(0, 60) + "...\" of column " +
                                                  Column + " is longer than the " +
                                                  std::to_string(kMaxWordBytes) +
                                                  " bytes a dictionary text holds");
}

void CheckTableWordLengths(TExchangeTable& Table, bool Lossy) {
  for (const TIncomingEntry& e : Table.Entries)
    for (std::size_t c = 0; c < e.Texts.size() && c < Table.Columns.size(); ++c)
      CheckWordLength(e.Texts[c], rtl::AnsiToUtf8(Table.Columns[c].Name), Lossy, Table.Cut);
}

TExchangeTable TableOfDictionary(TItemSession& d) {
  TExchangeTable t;
  TLanguageList& langs = *d.GetLanguages();
  // Columns are taken in the order of the dictionary's list, and the texts below are fetched with
  // the same index, so column c of the table is language c.
  for (int c = 0; c < langs.Count(); ++c) t.Columns.push_back(ColumnOf(*langs.Language(c)));
  t.Entries.reserve(static_cast<std::size_t>(d.EntryCount()));
  for (int e = 0; e < d.EntryCount(); ++e) {
    TIncomingEntry entry;
    entry.Texts.resize(t.Columns.size());
    for (int c = 0; c < langs.Count(); ++c)
      d.GetEntry(e)->GetTextAt(c, entry.Texts[static_cast<std::size_t>(c)]);
    t.Entries.push_back(std::move(entry));
  }
  return t;
}

TExchangeTable ParseTextExchange(std::string_view Bytes, const TLanguageList& Existing, bool Strict,
                                 bool Utf8, bool Lossy) {
  // Left in place, the mark would stand before the first line's Tag, and strict reading compares
  // Tags from the first byte.
  if (Utf8 && StartsWith(Bytes, kBom)) Bytes.remove_prefix(kBom.size());
  TExchangeTable t;
  // Grows in step with t.Columns: both start with the existing columns and both are appended to
  // when a Tag makes a new one. An index found in names is therefore used directly as a column
  // index.
  rtl::TStringList names;  // the columns' names, found as the dictionary's list finds them
  for (int c = 0; c < Existing.Count(); ++c) {
    t.Columns.push_back(ColumnOf(*Existing.Language(c)));
    names.Add(Existing.Language(c)->Name);
  }
  const std::vector<std::string> lines = SplitLines(Bytes);
  const std::size_t n = lines.size();
  std::size_t i = 0;
  std::string line;
  while (i < n) {
    // Sized to the columns known so far. A column made inside this block appends to texts as well,
    // and entries read before it are widened after the loop.
    std::vector<std::string> texts(t.Columns.size());
    while (i < n && TrimBlanks(lines[i]).empty()) ++i;
    if (i >= n) break;
    // A block runs up to a truly empty line and makes one entry, its lines being the texts of that
    // entry in different columns.
    while (i < n && !lines[i].empty()) {
      // A line of blanks inside a block carries nothing; the block goes on after it.
      if (TrimBlanks(lines[i]).empty()) {
        ++i;
        continue;
      }
      // Remembers whether this line survived the conversion. It is acted on once the column is
      // known, so that the error can name the column and a line tried twice is counted once.
      bool exact = true;
      if (Utf8) {
        line = rtl::Utf8ToAnsi(lines[i]);
        exact = rtl::AnsiToUtf8(line) == lines[i];
      } else {
        line = lines[i];
      }
      int column = -1;
      std::size_t at = 0;
      if (Strict) {
        // The longest Tag the line starts with, followed by ">".
        for (std::size_t c = 0; c < t.Columns.size(); ++c) {
          // Two Tags can both fit when the longer one holds a ">" itself. For the line "-A:>B>x",
          // Tag "-A:" gives at 4 and Tag "-A:>B" gives at 6, so the second wins and the text is
          // "x". Of equal Tags the first column stays.
          const std::string& tag = t.Columns[c].Tag;
          if (line.size() > tag.size() && line.compare(0, tag.size(), tag) == 0 && line[tag.size()] == '>' &&
              (column == -1 || tag.size() + 1 > at)) {
            column = static_cast<int>(c);
            at = tag.size() + 1;
          }
        }
      } else {
        for (std::size_t c = 0; c < t.Columns.size() && column == -1; ++c) {
          const std::string& tag = t.Columns[c].Tag;
          // An empty Tag would be found at position 0 of any line and so claim lines that belong
          // to later columns.
          if (tag.empty()) continue;
          // Here the first column in order whose Tag occurs in the line wins, not the longest Tag.
          at = line.find(tag);
          if (at != std::string::npos) {
            column = static_cast<int>(c);
            at += tag.size() + 1;  // the text starts after the Tag and one more character
          }
        }
      }
      // No known Tag fits, so what stands before the first ">" is taken as a new one.
      // "-French:>Bonjour" has g 8, which makes Tag "-French:" and, without its first and last
      // character, Name "French".
      if (column == -1) {
        const std::size_t g = line.find('>');
        if (g == std::string::npos) {
          if (Strict)
            throw ELangException("Line " + rtl::IntToStr(static_cast<int>(i) + 1) +
                                 " is no Tag>text line: \"" + lines[i].substr(0, 80) + "\"");
          ++i;
          continue;
        }
        TExchangeColumn made;
        made.Tag = line.substr(0, g);
        // With fewer than two characters before the ">" there is nothing between a first and a
        // last one, and g - 2 would wrap around as an unsigned number; the Name is then empty.
        made.Name = g >= 2 ? line.substr(1, g - 2) : std::string();
        made.Caption = made.Name;
        const int same = names.IndexOf(made.Name);
        if (same == -1) {
          names.Add(made.Name);
          t.Columns.push_back(std::move(made));
          texts.emplace_back();
          // The second try cannot go on for ever: even if the new Tag is not matched, as with an
          // empty one in the loose search, the Name is now in names and the line goes to that
          // column.
          continue;  // the same line again, now with a column for its Tag
        }
        column = same;  // a name taken: the text goes to the column of that name
        at = g + 1;
      }
      // The text shown is what follows the first ">", but the search for the offending character
      // covers the whole line, since it may stand in the Tag.
      if (!exact && !Lossy) {
        const std::size_t g = lines[i].find('>');
        ThrowUnmappable(g == std::string::npos ? lines[i] : lines[i].substr(g + 1),
                        rtl::AnsiToUtf8(t.Columns[static_cast<std::size_t>(column)].Name),
                        FirstUnmappable(lines[i]));
      }
      if (!exact) ++t.Replaced;
      // In the loose search the Tag may end the line, which puts at one past its end, where substr
      // would throw. A line with nothing after its Tag leaves the column's text as it was.
      if (at < line.size()) {
        // The text as stored (line breaks as markers) is what a dictionary word limits.
        if (Strict && line.size() - at > kMaxWordBytes)
          CheckWordLength(line.substr(at), rtl::AnsiToUtf8(t.Columns[static_cast<std::size_t>(column)].Name),
                          Lossy, t.Cut);
        // Should two lines of a block belong to one column, the later text replaces the earlier.
        texts[static_cast<std::size_t>(column)] = DecodeLineBreaks(line.substr(at));
      }
      ++i;
    }
    t.Entries.push_back({std::move(texts), {}});
    // Steps over the empty line that ended the block; after the last block it may go past n, which
    // ends the outer loop just as well.
    ++i;
  }
  // Entries read before a column was made are shorter than the final column list. Padding them
  // with empty texts gives one text per column, as the table promises.
  for (TIncomingEntry& e : t.Entries) e.Texts.resize(t.Columns.size());
  return t;
}

// Empty texts get no line, since a missing line reads back as empty. An entry with no text leaves
// just a blank line, which ParseTextExchange passes over, so it does not come back from the file.
std::string TextExchangeBytes(const TExchangeTable& Table, bool Utf8) {
  std::string bytes;
  for (const TIncomingEntry& e : Table.Entries) {
    for (std::size_t c = 0; c < Table.Columns.size() && c < e.Texts.size(); ++c) {
      if (e.Texts[c].empty()) continue;
      bytes += Table.Columns[c].Tag + ">" + EncodeLineBreaks(e.Texts[c]) + "\r\n";
    }
    bytes += "\r\n";
  }
  // The conversion runs once over the finished bytes, so Tags and texts end up in the same
  // encoding.
  return Utf8 ? rtl::AnsiToUtf8(bytes) : bytes;
}

TExchangeTable ReadWorkbookTable(const std::string& FileName, bool Lossy) {
  // A sparse dictionary's workbook has a large used range and few cells: the range may be
  // as large as an import may make.
  automation::ReadLimits limits;
  limits.maxUsedCells = static_cast<std::int64_t>(kMaxImportCells);
  const auto book = automation::ReadWorkbook(FileName, limits);
  TExchangeTable t;
  if (book->sheets.empty()) return t;
  const automation::Sheet& sheet = *book->sheets.front();
  const automation::CellRect used = sheet.UsedRange();
  // A sheet without used cells gives a table without columns or entries, which ApplyTable then
  // refuses as holding no entry.
  if (used.empty()) return t;
  // A cell the sheet does not have reads as an empty text, so gaps in a sparse sheet need no care
  // below.
  auto text = [&](std::int32_t r, std::int32_t c) {
    const automation::Cell* cell = sheet.Find(r, c);
    return cell == nullptr ? std::string() : automation::CellText(cell->value);
  };
  // Starts at sheet column 1 even if the used range begins further right, so that sheet column c
  // is table column c - 1 throughout. Leading empty columns are dropped with the other unused ones
  // at the end.
  for (std::int32_t c = 1; c <= used.col2; ++c) {
    TExchangeColumn col = ParseHeaderCell(text(1, c), c);
    // Keeps the UTF-8 Name for messages, because col.Name is overwritten with code page bytes on
    // the next line.
    const std::string shown = col.Name;
    col.Name = TextToCodePage(col.Name, shown, Lossy);
    col.Caption = TextToCodePage(col.Caption, shown, Lossy);
    col.Tag = TextToCodePage(col.Tag, shown, Lossy);
    t.Columns.push_back(std::move(col));
  }
  for (std::int32_t r = 2; r <= used.row2; ++r) {
    TIncomingEntry e;
    e.Texts.resize(t.Columns.size());
    for (std::int32_t c = 1; c <= used.col2; ++c)
      e.Texts[static_cast<std::size_t>(c - 1)] = TextToCodePage(
          text(r, c), rtl::AnsiToUtf8(t.Columns[static_cast<std::size_t>(c - 1)].Name), Lossy, &t.Replaced);
    t.Entries.push_back(std::move(e));
  }
  // A sheet column without a header and without a text is no column (a trailing separator,
  // a column once used and emptied); the export never writes one.
  std::vector<bool> usedColumn(t.Columns.size(), false);
  for (const TIncomingEntry& e : t.Entries)
    for (std::size_t c = 0; c < e.Texts.size(); ++c) usedColumn[c] = usedColumn[c] || !e.Texts[c].empty();
  // Closes the gaps in place. With columns A, an unused one and B, kept is 1 when c reaches 2, so
  // B and its texts move to index 1. As kept never passes c, nothing is overwritten before it was
  // looked at.
  std::size_t kept = 0;
  for (std::size_t c = 0; c < t.Columns.size(); ++c) {
    const TExchangeColumn& col = t.Columns[c];
    // An unused column is dropped only if its header was empty too: Name and Caption empty and the
    // Tag "-:", as ColumnOfName makes of an empty name. A named column without texts stays.
    if (!usedColumn[c] && col.Name.empty() && col.Caption.empty() && col.Tag == "-:") continue;
    // With no gap so far a column is already in place, and moving a string onto itself could lose
    // it.
    if (kept != c) {
      for (TIncomingEntry& e : t.Entries) e.Texts[kept] = std::move(e.Texts[c]);
      t.Columns[kept] = std::move(t.Columns[c]);
    }
    ++kept;
  }
  t.Columns.resize(kept);
  for (TIncomingEntry& e : t.Entries) e.Texts.resize(kept);
  return t;
}

void WriteWorkbookTable(const TExchangeTable& Table, const std::string& FileName) {
  auto book = automation::NewWorkbook();
  automation::Sheet& sheet = *book->sheets.front();
  automation::CellFont bold;
  bold.bold = true;
  for (std::size_t c = 0; c < Table.Columns.size(); ++c) {
    const auto col = static_cast<std::int32_t>(c + 1);
    sheet.SetValue(1, col, rtl::AnsiToUtf8(HeaderCell(Table.Columns[c])));
    sheet.SetFont(1, col, bold);
  }
  // Entry e goes to row e + 2, below the header, even when it has no text; its row then stays
  // empty and later entries keep their places.
  for (std::size_t e = 0; e < Table.Entries.size(); ++e)
    for (std::size_t c = 0; c < Table.Columns.size() && c < Table.Entries[e].Texts.size(); ++c)
      if (!Table.Entries[e].Texts[c].empty())
        sheet.SetValue(static_cast<std::int32_t>(e + 2), static_cast<std::int32_t>(c + 1),
                       rtl::AnsiToUtf8(Table.Entries[e].Texts[c]));
  if (!Table.Columns.empty()) sheet.AutoFitColumns(1, static_cast<std::int32_t>(Table.Columns.size()));
  automation::WriteWorkbook(*book, FileName);
}

TExchangeTable ReadTextTable(const std::string& FileName, const TLanguageList& Existing,
                             const TTableOptions& Options) {
  std::string bytes;
  // Existing is needed by the parser below because the Tags of a text exchange file mean something
  // only against the dictionary's columns.
  if (!rtl::ReadFileBytes(FileName, bytes))
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  return ParseTextExchange(bytes, Existing, true, Options.Utf8, Options.Lossy);
}

void WriteTextTable(const TExchangeTable& Table, const std::string& FileName, const TTableOptions& Options) {
  WriteFileWithBackup(FileName, TextExchangeBytes(Table, Options.Utf8));
}

TExchangeTable ReadWorkbookFile(const std::string& FileName, const TLanguageList& /*Existing*/,
                                const TTableOptions& Options) {
  return ReadWorkbookTable(FileName, Options.Lossy);
}

void WriteWorkbookFile(const TExchangeTable& Table, const std::string& FileName,
                       const TTableOptions& /*Options*/) {
  WriteWorkbookTable(Table, FileName);
}

TExchangeTable ReadDictionaryTable(const std::string& FileName, const TLanguageList& /*Existing*/,
                                   const TTableOptions& /*Options*/) {
  // Checked before loading, so that a missing file gives the same kind of error as the other
  // readers raise.
  if (!rtl::FileExists(FileName))
    throw rtl::EFOpenError("Cannot open file \"" + FileName + "\". No such file or directory");
  TItemSession other;
  other.LoadFromFileFull(FileName);
  // A load can also report trouble through StorageError, so it is looked at before the entries are
  // turned into a table.
  if (!other.StorageError().empty()) throw ELangException(other.StorageError());
  return TableOfDictionary(other);
}

bool ImportFitsSize(unsigned long long entries, unsigned long long columns, unsigned long long existing,
                    unsigned long long newColumns, unsigned long long bytes) {
  // Two things cost memory: the entries read, at full width, and the new columns added to entries
  // already there. 2000 entries of 2000 columns make 4,000,000 cells and pass whatever the file's
  // size; 3000 by 2000 make 6,000,000 and, with no existing entries, need a file of at least
  // 112,856 bytes.
  const unsigned long long cells = entries * columns + existing * newColumns;
  return cells <= 16 * bytes + 64 * existing + kMaxImportCells;
}

TMergeCounts ApplyTable(TItemSession& d, const TExchangeTable& Table, const TApplyOptions& Options) {
  if (std::none_of(Table.Entries.begin(), Table.Entries.end(), AnyText))
    throw ELangException("The file holds no entry");
  TLanguageList& langs = *d.GetLanguages();
  // Each table column's dictionary column; new ones numbered after the existing columns.
  rtl::TStringList added;
  // With three columns in the dictionary, a table of its first column and two new ones gets the
  // targets 0, 3 and 4. The numbers are fixed before a column is added, so the new columns must
  // later be added in the order of added.
  std::vector<int> target(Table.Columns.size());
  std::vector<const TExchangeColumn*> fresh;
  std::string missing;
  for (std::size_t c = 0; c < Table.Columns.size(); ++c) {
    const std::string& name = Table.Columns[c].Name;
    int at = langs.IndexOf(name);
    if (at == -1) {
      int k = added.IndexOf(name);
      // Two table columns with one new name share a single new dictionary column, which takes its
      // properties from the first of them.
      if (k == -1) {
        k = added.Add(name);
        fresh.push_back(&Table.Columns[c]);
        if (!missing.empty()) missing += ", ";
        missing += name;
      }
      at = langs.Count() + k;
    }
    target[c] = at;
  }
  if (!fresh.empty() && !Options.CreateColumns)
    throw EImportError(TImportProblem::MissingColumn, "The dictionary has no column " + missing);
  const int columns = langs.Count() + added.Count();
  // Without a chosen match column, entries are matched by their language texts, so at least one
  // column, old or new, has to be something other than a remark.
  if (Options.Update && Options.Merge.MatchColumn == -1) {
    bool language = false;
    for (int c = 0; c < langs.Count(); ++c) language = language || !langs.Language(c)->IsRemark;
    for (const TExchangeColumn* c : fresh) language = language || !c->IsRemark;
    if (!language) throw ELangException("The dictionary has no language column to match entries by");
  }
  // The last check, made before rows are built at the dictionary's full width and before the
  // dictionary is touched.
  if (!ImportFitsSize(Table.Entries.size(), static_cast<unsigned long long>(columns),
                      static_cast<unsigned long long>(d.EntryCount()), fresh.size(), Options.FileBytes))
    throw ELangException("The file holds more columns and entries than its size allows");

  // The texts rearranged into the dictionary's column order, at the width it will have once the
  // new columns are in. Columns the file does not mention stay empty.
  std::vector<TIncomingEntry> rows;
  rows.reserve(Table.Entries.size());
  for (const TIncomingEntry& e : Table.Entries) {
    if (!AnyText(e)) continue;
    TIncomingEntry row;
    row.Key = e.Key;
    row.Texts.resize(static_cast<std::size_t>(columns));
    for (std::size_t c = 0; c < Table.Columns.size() && c < e.Texts.size(); ++c)
      row.Texts[static_cast<std::size_t>(target[c])] = e.Texts[c];  // a later column of one name wins
    rows.push_back(std::move(row));
  }

  // The first change to the dictionary. fresh is in the order in which added numbered the names,
  // so each new column lands on the index that target already holds for it.
  for (const TExchangeColumn* c : fresh) {
    auto lang = std::make_unique<TLanguage>();
    lang->Name = c->Name;
    lang->Caption = c->Caption;
    lang->Tag = c->Tag;
    lang->IsRemark = c->IsRemark;
    lang->Numbered = c->Numbered;
    lang->Width = c->Width;
    lang->UserFlag = c->UserFlag;
    d.AddLanguage(lang);
  }
  if (Options.Update) return MergeEntries(d, rows, Options.Merge);
  std::vector<std::vector<std::string>> plain;
  plain.reserve(rows.size());
  for (TIncomingEntry& r : rows) plain.push_back(std::move(r.Texts));
  // Added is the growth of the dictionary across AddEntries, not the number of rows handed over.
  const int before = d.EntryCount();
  d.AddEntries(plain);
  TMergeCounts counts;
  counts.Added = d.EntryCount() - before;
  return counts;
}
