#pragma once
// The spreadsheet exchange of a dictionary (formats "xlsx" and "csv" of the format table,
// ExchangeFormats.h): a pair of free functions.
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

// Errors of the server's start, of Open and of SaveAs reach the caller; errors while the
// cells are written or read skip the rest (what was written is saved, what was read stays).
void SaveSpreadsheetFormat(TItemSession& Dictionary, const std::string& FileName);
void LoadSpreadsheetFormat(TItemSession& Dictionary, const std::string& FileName);
