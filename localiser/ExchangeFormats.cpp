/*
 * Picks the exchange format for a name, a file name, a file's content or a kind number, and runs
 * the dictionary's import and export through the row found. The table kFormats is the shared base:
 * the lookups return references or pointers into it, and the TItemSession methods call the row's
 * Load or Save. File names are matched by extension first; only ExchangeFormatForInput opens the
 * file, and only when no extension matched.
 */
#include "localiser/ExchangeFormats.h"

#include <algorithm>
#include <fstream>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryFiles.h"
#include "localiser/ExchangeTable.h"
#include "localiser/PoFormat.h"
#include "localiser/SpreadsheetFormat.h"
#include "localiser/TextFormat.h"
#include "localiser/TsFormat.h"
#include "localiser/XliffFormat.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The table rows hold spans into these arrays, so the arrays must live as long as the table.
// Extensions are compared with the end of the whole file name, hence the leading dot.
constexpr std::string_view kXlsx[] = {".xlsx"};
constexpr std::string_view kCsv[] = {".csv"};
constexpr std::string_view kLgf[] = {".lgf"};
constexpr std::string_view kPo[] = {".po", ".pot"};
constexpr std::string_view kXliff[] = {".xlf", ".xliff"};

constexpr std::string_view kTs[] = {".ts"};

// Adapts the writer to the TCatalogWrite signature: the PO writer takes the source language as
// text, which is empty when there is no source column.
void WritePoCatalog(const TCatalog& catalog, const std::string& FileName, const TLanguage* source) {
  WritePoFile(catalog, FileName, source ? ToCatalogText(source->Name) : std::string());
}

void WriteXliffCatalog(const TCatalog& catalog, const std::string& FileName, const TLanguage* source) {
  WriteXliffFile(catalog, FileName, source ? CatalogLanguageOf(*source) : std::string(), {});
}

TCatalog ReadXliffCatalog(const std::string& FileName, std::string* source) {
  return ReadXliffFile(FileName, source);
}

TCatalog ReadPoCatalog(const std::string& FileName, std::string* source) {
  return ReadPoFile(FileName, source);
}

TCatalog ReadTsCatalog(const std::string& FileName, std::string* source) {
  return ReadTsFile(FileName, source);
}

// Pointers left out at the end of a row are null, so callers must test the optional ones. The text
// row has no extensions, so the extension search never returns it, and it must stay first because
// Named falls back to kFormats[0].
const TExchangeFormat kFormats[] = {
    {"text", {}, LoadTextFormat, SaveTextFormat, ReadTextTable, WriteTextTable},
    {"xlsx", kXlsx, LoadSpreadsheetFormat, SaveSpreadsheetFormat, ReadWorkbookFile, WriteWorkbookFile},
    {"csv", kCsv, LoadSpreadsheetFormat, SaveSpreadsheetFormat, ReadWorkbookFile, WriteWorkbookFile},
    {"lgf", kLgf, LoadDictionaryFormat, SaveDictionaryFormat, ReadDictionaryTable},
    {"lgf-wide", {}, nullptr, SaveDictionaryFormatWide},
    {"po", kPo, LoadPoFormat, SavePoFormat, nullptr, nullptr, ReadPoCatalog, WritePoCatalog},
    {"xliff", kXliff, LoadXliffFormat, SaveXliffFormat, nullptr, nullptr, ReadXliffCatalog,
     WriteXliffCatalog},
    {"ts", kTs, LoadTsFormat, SaveTsFormat, nullptr, nullptr, ReadTsCatalog, WriteTsFile},
};

// Rows the code names itself; they are always there.
const TExchangeFormat& Named(std::string_view name) {
  // A name missing from the table quietly yields the text row, so renaming a row means changing
  // the calls to Named as well.
  const TExchangeFormat* f = FindExchangeFormat(name);
  return f != nullptr ? *f : kFormats[0];
}

bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a name shorter than
  // the suffix. For "a.PO" and ".po" the tail starts at 4 - 3 = 1 and matches.
  return s.size() >= suffix.size() &&
         rtl::SameText(std::string_view(s).substr(s.size() - suffix.size()), suffix);
}

bool IsWorkbookName(const std::string& FileName) {
  const std::string_view name = ExchangeFormatForFile(FileName).Name;
  return name == "xlsx" || name == "csv";
}

}  // namespace

std::span<const TExchangeFormat> ExchangeFormats() {
  return kFormats;
}

const TExchangeFormat* FindExchangeFormat(std::string_view Name) {
  for (const TExchangeFormat& f : kFormats)
    if (rtl::SameText(f.Name, Name)) return &f;
  return nullptr;
}

const TExchangeFormat& ExchangeFormatForFile(const std::string& FileName) {
  for (const TExchangeFormat& f : kFormats)
    for (std::string_view ext : f.Extensions)
      if (EndsWithNoCase(FileName, ext)) return f;
  return Named("text");
}

const TExchangeFormat& ExchangeFormatForInput(const std::string& FileName) {
  const TExchangeFormat& byName = ExchangeFormatForFile(FileName);
  // The text row claims no extension, so getting it here means that the name decided nothing and
  // the content has to.
  if (byName.Name != "text") return byName;
  std::ifstream in(FileName, std::ios::binary);
  if (!in) return byName;  // the read itself will say why
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than the buffer ends the read early; cutting to gcount keeps the padding zeros
  // out of the tests below.
  head.resize(static_cast<std::size_t>(in.gcount()));
  std::string_view h = head;
  // A UTF-8 byte order mark would otherwise hide the signature, the "<" or the first PO keyword.
  if (h.substr(0, 3) == "\xEF\xBB\xBF") h.remove_prefix(3);
  if (h.substr(0, 4) == "PK\x03\x04")
    throw ELangException(
        "The file is a zip archive, no text exchange file (a workbook is read as .xlsx or with --format "
        "xlsx)");
  const std::size_t first = h.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && h[first] == '<') {
    // The root element: the first "<" that opens no declaration, comment or processing
    // instruction.
    std::size_t at = first;
    // For `<?xml version="1.0"?><xliff>` the first "<" is followed by "?", so the search moves on
    // to the one before "xliff".
    while (at != std::string_view::npos && at + 1 < h.size() && (h[at + 1] == '?' || h[at + 1] == '!'))
      at = h.find('<', at + 1);
    if (at != std::string_view::npos && at + 1 < h.size()) {
      const std::size_t end = h.find_first_of(" \t\r\n/>", at + 1);
      std::string_view root =
          h.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1);
      // Drops a namespace prefix: "x:xliff" has its colon at 1, so two characters go and "xliff"
      // remains. The comparisons below are case-sensitive.
      if (const std::size_t colon = root.find(':'); colon != std::string_view::npos)
        root.remove_prefix(colon + 1);
      if (root == "xliff") return Named("xliff");
      if (root == "TS") return Named("ts");
    }
    throw ELangException("The file is XML but no XLIFF or Qt .ts file; no exchange format reads it");
  }
  // A PO file: comments and blank lines, then msgid or msgctxt.
  for (std::size_t at = 0; at < h.size();) {
    // On a last line without a line break find returns npos; min turns that into the size, and the
    // next start lies past the end and stops the loop.
    const std::size_t end = std::min(h.find('\n', at), h.size());
    std::string_view line = h.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#' || line == "\r") continue;
    // The trailing space is part of the match, so "msgid_plural" does not count as a message
    // start.
    if (line.rfind("msgid ", 0) == 0 || line.rfind("msgctxt ", 0) == 0) return Named("po");
    // The first line with other content settles it, so a keyword further down does not turn a text
    // file into PO.
    break;
  }
  return byName;
}

const TExchangeFormat& ExportFormatOfKind(int Kind) {
  switch (Kind) {
    case kExportSpreadsheet:
      return Named("xlsx");
    case kExportWide:
      return Named("lgf-wide");
    default:
      return Named("text");  // kExportText and every unknown kind
  }
}

const TExchangeFormat& ImportFormatOfKind(int Kind) {
  // Import and export number their kinds separately: 3 is the spreadsheet here but the wide stream
  // in ExportFormatOfKind, so a kind must not be passed from one to the other.
  return Named(Kind == kImportSpreadsheet ? "xlsx" : "text");
}

int ExportKindForFileName(const std::string& FileName) {
  // The wide stream is never chosen from a name; even "a.lgf" gives the text kind.
  return IsWorkbookName(FileName) ? kExportSpreadsheet : kExportText;
}

int ImportKindForFileName(const std::string& FileName) {
  return IsWorkbookName(FileName) ? kImportSpreadsheet : kImportText;
}

// ---- the model's exchange operations, through the table ----

void TItemSession::ExportText(const std::string& FileName) {
  Named("text").Save(*this, FileName);
}

void TItemSession::ImportText(const std::string& FileName) {
  Named("text").Load(*this, FileName);
}

void TItemSession::ExportTextByLanguage(const std::string& FileName, const TLanguage& Lang) {
  // Bypasses the table because TFormatSave has no parameter for a language.
  SaveTextFormatByLanguage(*this, FileName, Lang);
}

void TItemSession::ExportSpreadsheet(const std::string& FileName) {
  Named("xlsx").Save(*this, FileName);
}

void TItemSession::ImportSpreadsheet(const std::string& FileName) {
  Named("xlsx").Load(*this, FileName);
}

void TItemSession::ExportByKind(const std::string& FileName, int Kind) {
  ExportFormatOfKind(Kind).Save(*this, FileName);
}

void TItemSession::ImportByKind(const std::string& FileName, int Kind) {
  // Load needs no null test, since ImportFormatOfKind yields only the xlsx or text row and both
  // have one; a kind mapped to "lgf-wide" would call a null pointer.
  ImportFormatOfKind(Kind).Load(*this, FileName);
}
