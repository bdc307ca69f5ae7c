/*
 * Picks the load and save functions for an exchange by format name, by file extension or by a
 * front end's kind number; the session's imports and exports by kind run through the row so found.
 * The lookups end in a row of one constant table, so the pointers and references they return stay
 * valid while the program runs. Unclaimed extensions and unknown kinds end at the text row, so of
 * the lookups only FindExchangeFormat can return null.
 */
#include "localiser/ExchangeFormats.h"

#include "localiser/Dictionary.h"
#include "localiser/DictionaryFiles.h"
#include "localiser/ExchangeTable.h"
#include "localiser/PoFormat.h"
#include "localiser/SpreadsheetFormat.h"
#include "localiser/TextFormat.h"
#include "localiser/XliffFormat.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr std::string_view kXlsx[] = {".xlsx"};
constexpr std::string_view kCsv[] = {".csv"};
constexpr std::string_view kLgf[] = {".lgf"};
constexpr std::string_view kPo[] = {".po", ".pot"};
constexpr std::string_view kXliff[] = {".xlf", ".xliff"};

// The text row must stay first, since Named falls back to kFormats[0]. Extensions are tried in row
// order and the first match wins. A row without extensions claims no file: "lgf-wide" is reached
// by name or by kind.
const TExchangeFormat kFormats[] = {
    {"text", {}, LoadTextFormat, SaveTextFormat, ReadTextTable, WriteTextTable},
    {"xlsx", kXlsx, LoadSpreadsheetFormat, SaveSpreadsheetFormat, ReadWorkbookFile, WriteWorkbookFile},
    {"csv", kCsv, LoadSpreadsheetFormat, SaveSpreadsheetFormat, ReadWorkbookFile, WriteWorkbookFile},
    {"lgf", kLgf, LoadDictionaryFormat, SaveDictionaryFormat, ReadDictionaryTable},
    {"lgf-wide", {}, nullptr, SaveDictionaryFormatWide},
    {"po", kPo, LoadPoFormat, SavePoFormat},
    {"xliff", kXliff, LoadXliffFormat, SaveXliffFormat},
};

// Rows the code names itself; they are always there.
const TExchangeFormat& Named(std::string_view name) {
  const TExchangeFormat* f = FindExchangeFormat(name);
  return f != nullptr ? *f : kFormats[0];
}

bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() && rtl::SameText(std::string_view(s).substr(s.size() - suffix.size()), suffix);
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

const TExchangeFormat& ExportFormatOfKind(int Kind) {
  switch (Kind) {
    // This row serves ".csv" names too: both workbook rows hold the same Load and Save, which are
    // given the file name.
    case kExportSpreadsheet:
      return Named("xlsx");
    case kExportWide:
      return Named("lgf-wide");
    default:
      return Named("text");  // kExportText and every unknown kind
  }
}

const TExchangeFormat& ImportFormatOfKind(int Kind) {
  // Kind 2 is the spreadsheet on export but text on import, so a kind number must not be carried
  // from one direction to the other.
  return Named(Kind == kImportSpreadsheet ? "xlsx" : "text");
}

int ExportKindForFileName(const std::string& FileName) {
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
  // Load needs no null test here: ImportFormatOfKind yields just the "xlsx" and "text" rows, and
  // both have one.
  ImportFormatOfKind(Kind).Load(*this, FileName);
}
