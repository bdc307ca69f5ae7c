#pragma once
// The one table of the formats a dictionary is exchanged in. Each format is a pair of free
// functions over the dictionary in its own file; a row names the format, the file
// extensions it claims and the pair. A new format is its own file plus one row here.
//
// Rows: "text" (the text exchange, TextFormat.h; the format of any file no row claims),
// "xlsx" and "csv" (the spreadsheet exchange, SpreadsheetFormat.h), "lgf" (the binary
// dictionary stream of a dictionary file: loading reads every column and the pictures,
// saving keeps a backup), "lgf-wide" (the stream with UTF-16 strings, saved only), "po"
// (.po, .pot: gettext, PoFormat.h), "xliff" (.xlf, .xliff: XLIFF 1.2, XliffFormat.h) and
// "ts" (.ts: Qt Linguist, TsFormat.h, messages only);
// saved through the table these two take the first language column after the default one
// as the target (a ".pot" name: the template), loaded every message is a new entry.

#include <span>
#include <string>
#include <string_view>

#include "localiser/MessageCatalog.h"

class TItemSession;
class TLanguage;
class TLanguageList;
struct TExchangeTable;

// How the command line reads and writes files for people: UTF-8 (a byte order mark
// accepted) unless the 8-bit text format is asked for; lossy: "?" for a character the
// code page cannot hold instead of an error.
struct TTableOptions {
  bool Utf8 = true;
  bool Lossy = false;
};
// A whole file as a table against the dictionary's columns, the dictionary untouched
// (ExchangeTable.h), and a table written as a file (keeping a backup where the format does).
using TFormatRead = TExchangeTable (*)(const std::string& FileName, const TLanguageList& Existing,
                                       const TTableOptions& Options);
using TFormatWrite = void (*)(const TExchangeTable& Table, const std::string& FileName,
                              const TTableOptions& Options);

// The translators' formats (PO, XLIFF, Qt's TS) as a list of messages of one target
// language (MessageCatalog.h): read whole, the file untouched; written with a backup of an
// old file. Source: the dictionary's default column, or null.
using TCatalogRead = TCatalog (*)(const std::string& FileName, std::string* SourceLanguage);
using TCatalogWrite = void (*)(const TCatalog& Catalog, const std::string& FileName, const TLanguage* Source);

using TFormatLoad = void (*)(TItemSession& Dictionary, const std::string& FileName);
using TFormatSave = void (*)(TItemSession& Dictionary, const std::string& FileName);

struct TExchangeFormat {
  std::string_view Name;
  std::span<const std::string_view> Extensions;  // with the dot, lower case
  TFormatLoad Load;                              // null: the format is only written
  TFormatSave Save;                              // null: the format is only read
  // The command line's way in and out (checked whole before a dictionary changes); null:
  // it uses Load and Save.
  TFormatRead Read = nullptr;
  TFormatWrite Write = nullptr;
  // Set for the translators' formats, which the command line reads and writes as messages.
  TCatalogRead ReadCatalog = nullptr;
  TCatalogWrite WriteCatalog = nullptr;
};

std::span<const TExchangeFormat> ExchangeFormats();
// The row of that name (letter case aside), or null.
const TExchangeFormat* FindExchangeFormat(std::string_view Name);
// The row that claims the file name's extension (letter case aside), else "text".
const TExchangeFormat& ExchangeFormatForFile(const std::string& FileName);
// The row for a file to read: by its extension, and where no row claims the extension, by
// what the file's first bytes are: an XML file by its root element (XLIFF, TS), a PO file
// by its first message, a workbook by its zip signature; else "text". An XML or zip file
// no row reads raises ELangException: it is never read as a text exchange file.
const TExchangeFormat& ExchangeFormatForInput(const std::string& FileName);

// The kind numbers of the model's ExportByKind and ImportByKind, which front ends still
// pass. Export: 1 text, 2 spreadsheet, 3 wide dictionary stream, anything else text.
// Import: 3 spreadsheet, anything else (1 and 2 among them) text.
inline constexpr int kExportText = 1;
inline constexpr int kExportSpreadsheet = 2;
inline constexpr int kExportWide = 3;
inline constexpr int kImportSpreadsheet = 3;
inline constexpr int kImportText = 1;
const TExchangeFormat& ExportFormatOfKind(int Kind);
const TExchangeFormat& ImportFormatOfKind(int Kind);

// The kind a front end passes for a file name: a workbook name (".xlsx", ".csv", any
// letter case) means the spreadsheet, any other name the text exchange.
int ExportKindForFileName(const std::string& FileName);
int ImportKindForFileName(const std::string& FileName);
