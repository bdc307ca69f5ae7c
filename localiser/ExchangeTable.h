#pragma once
// A dictionary as an exchange file holds it, in memory: columns by name and entries with
// one text per column. The command line reads every file into a table first, checks it
// whole (columns, code page, size) and only then changes the dictionary, so a refused
// import leaves the dictionary as it was.
//
// A table holds the code page's bytes, like the dictionary. Files that are UTF-8 (workbooks,
// the text exchange unless read as 8-bit) are converted as they are read; a character the
// code page cannot hold is an error naming the text, its column and the code page, or "?"
// when lossy.
//
// The workbook layout written and read here: the first sheet; row 1 names the columns,
// each further row is an entry, a cell left empty where the entry has no text. A header
// cell is the column's Name; when a column differs from what a bare name makes (Caption
// the Name, Tag "-" + Name + ":", a numbered language column, Width 140), the cell goes on,
// after a line break, with one "field: value" line per difference ("caption: Deutsch",
// "tag: -German:", "remark", "not numbered", "width: 90", "user flag"). A header of plain
// names ("English,Russian") is thus read as columns of those names; a sheet column with
// neither a header nor a text (a trailing separator) is no column.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localiser/DictionaryMerge.h"
#include "localiser/DictionaryModel.h"
#include "localiser/ExchangeFormats.h"

class TItemSession;
class TLanguageList;

struct TExchangeColumn {
  std::string Name, Caption, Tag;
  bool IsRemark = false;
  bool Numbered = true;
  int Width = 140;
  bool UserFlag = false;
};

struct TExchangeTable {
  std::vector<TExchangeColumn> Columns;
  std::vector<TIncomingEntry> Entries;  // Texts: one per column of the table
  // Read lossy: texts in which a character the code page cannot hold became "?", and texts
  // cut to what a dictionary word holds.
  int Replaced = 0;
  int Cut = 0;
};

// What a refused import was refused for, so that a front end can say what to do about it
// without reading the message.
enum class TImportProblem {
  Other,
  CodePage,       // a character the dictionary's code page cannot hold
  NotUtf8,        // a file read as UTF-8 that is not
  MissingColumn,  // a column the dictionary lacks
  TooLong,        // a text longer than a dictionary word holds
  Plural,         // a message with plural forms
};
class EImportError : public ELangException {
 public:
  EImportError(TImportProblem Kind, const std::string& Message) : ELangException(Message), Problem(Kind) {}
  TImportProblem Problem;
};

// The bytes a dictionary word holds: a longer text (line breaks counted as their two-byte
// markers) is cut to this on every save.
inline constexpr std::size_t kMaxWordBytes = 254;
// True when the text is kept whole by a save.
bool FitsDictionaryWord(std::string_view Text);
// The text as a save keeps it.
std::string CutToDictionaryWord(std::string_view Text);
// A text too long for a dictionary word: EImportError (TooLong) naming it (in the code
// page) and its column, unless Lossy; then counted in Cut (the save cuts it).
void CheckWordLength(const std::string& Text, const std::string& Column, bool Lossy, int& Cut);
// CheckWordLength over every text of the table, counting into its Cut.
void CheckTableWordLengths(TExchangeTable& Table, bool Lossy);

// What a column made from a bare name is.
TExchangeColumn ColumnOfName(const std::string& Name);

// The dictionary's columns and entries.
TExchangeTable TableOfDictionary(TItemSession& Dictionary);

// The text exchange format (TextFormat.cpp) read against the dictionary's columns: a line
// belongs to the column whose Tag it starts with, followed by ">" (the longest such Tag);
// any other Tag makes a column as the text import does. Strict reading, for files people
// give: a line that is no Tag + ">" + text line is an error naming its line; the library's
// import (not strict) finds a Tag anywhere in the line and passes such lines over, as the
// format is specified. Utf8: the file is UTF-8 (a byte order mark is dropped) and is
// converted to the code page line by line.
TExchangeTable ParseTextExchange(std::string_view Bytes, const TLanguageList& Existing, bool Strict,
                                 bool Utf8, bool Lossy = false);
// The text exchange file of the table, CR LF; UTF-8 when utf8, else the code page's bytes.
std::string TextExchangeBytes(const TExchangeTable& Table, bool Utf8);

// The workbook layout above, as .xlsx or .csv by the name (automation's workbook files).
TExchangeTable ReadWorkbookTable(const std::string& FileName, bool Lossy = false);
void WriteWorkbookTable(const TExchangeTable& Table, const std::string& FileName);

// The format table's Read and Write of the text exchange (strict, UTF-8 unless not
// Options.Utf8; written with a backup of an old file), of workbooks (always UTF-8; an old
// file replaced) and Read of a dictionary file (every column, the file itself untouched).
TExchangeTable ReadTextTable(const std::string& FileName, const TLanguageList& Existing,
                             const TTableOptions& Options);
void WriteTextTable(const TExchangeTable& Table, const std::string& FileName, const TTableOptions& Options);
TExchangeTable ReadWorkbookFile(const std::string& FileName, const TLanguageList& Existing,
                                const TTableOptions& Options);
void WriteWorkbookFile(const TExchangeTable& Table, const std::string& FileName,
                       const TTableOptions& Options);
TExchangeTable ReadDictionaryTable(const std::string& FileName, const TLanguageList& Existing,
                                   const TTableOptions& Options);

// The code page's bytes of a UTF-8 text; ELangException naming the text, the column and
// the code page for a character the page cannot hold (malformed UTF-8 likewise), or "?"
// for it when lossy.
// Replaced, when given, counts the texts that lost a character.
std::string TextToCodePage(const std::string& Utf8Text, const std::string& Column, bool Lossy,
                           int* Replaced = nullptr);

struct TApplyOptions {
  bool CreateColumns = false;        // columns the dictionary lacks are added (else an error)
  bool Update = false;               // MergeEntries instead of adding every entry
  TMergeOptions Merge;               // MatchColumn and KeyColumn in the dictionary's columns
  unsigned long long FileBytes = 0;  // the size of the file read, for the size bound
};

// Applies the table to the dictionary: columns by name (letter case aside), then either
// every entry added (AddEntries) or merged (MergeEntries). Raises ELangException before
// anything changes when the table holds no entry, names a column the dictionary lacks
// without CreateColumns, or would make more cells than the file's size allows
// (ImportFitsSize). Counts: entries added, updated, unchanged (without Update every entry
// of the table is added).
TMergeCounts ApplyTable(TItemSession& Dictionary, const TExchangeTable& Table, const TApplyOptions& Options);

// Cells (entries times columns) an import may make beyond what its file's size pays for:
// every dictionary up to this size (4 Mi cells, say 2000 languages of 2000 entries) comes
// back from its own export, however sparse. An import holds a few copies of the table
// while it works, a string per cell, so this bounds its memory too.
inline constexpr unsigned long long kMaxImportCells = 1ull << 22;
// The cells a table of entries x columns makes in a dictionary already holding existing
// entries, checked against what a file of bytes may ask; true when allowed.
bool ImportFitsSize(unsigned long long entries, unsigned long long columns, unsigned long long existing,
                    unsigned long long newColumns, unsigned long long bytes);
