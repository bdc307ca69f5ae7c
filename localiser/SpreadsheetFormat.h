#pragma once
// Spreadsheet export and import of a dictionary, and the two dispatchers by kind
// number. The bodies of TItemSession's ExportSpreadsheet, ImportSpreadsheet,
// ExportByKind and ImportByKind live in SpreadsheetFormat.cpp.
//
// Sheet layout, on the first worksheet (rows and columns from 1): row 1 holds the Name
// of every column (bold, italic, underlined, dark blue), row e+2 the texts of entry e,
// a cell left unwritten where the entry has no text. The workbook is driven through
// late-bound calls on the automation object "Excel.Application", each cell by its own
// chain of calls from the application down; texts cross to it in UTF-8 and come back
// in the ANSI code page.

#include <string>

#include "localiser/Dictionary.h"

// The automation server the exchange drives.
inline constexpr const char* kSpreadsheetServerName = "Excel.Application";
// Header font colour in the server's encoding (red in the lowest byte): blue 128.
inline constexpr int kSpreadsheetHeaderColor = 8388608;

// Kind numbers of ExportByKind and ImportByKind. Export: 1 text, 2 spreadsheet,
// 3 wide dictionary stream, anything else text. Import: 3 spreadsheet, anything else
// (1 and 2 among them) text.
inline constexpr int kExportText = 1;
inline constexpr int kExportSpreadsheet = 2;
inline constexpr int kExportWide = 3;
inline constexpr int kImportSpreadsheet = 3;
inline constexpr int kImportText = 1;

// The kind a front end passes for a file name: a workbook name (".xlsx", ".csv", any
// letter case) means the spreadsheet, any other name the text exchange.
int ExportKindForFileName(const std::string& FileName);
int ImportKindForFileName(const std::string& FileName);
