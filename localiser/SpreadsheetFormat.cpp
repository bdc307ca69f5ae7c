#include "localiser/SpreadsheetFormat.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/automation/ServerRegistry.h"
#include "platform/automation/Variant.h"
#include "platform/rtl/CodePage.h"

using automation::Variant;

namespace {

// Every access to the sheet walks from the application, as the exchange requires.
Variant FirstSheet(const Variant& app) {
  return app.Get("ActiveWorkbook").Get("WorkSheets", {Variant(1)});
}

Variant CellOf(const Variant& app, int row, int col) {
  return FirstSheet(app).Get("Cells", {Variant(row), Variant(col)});
}

void PutCell(const Variant& app, int row, int col, const std::string& ansi) {
  FirstSheet(app).Put("Cells", {Variant(row), Variant(col)}, Variant(rtl::AnsiToUtf8(ansi)));
}

// A cell as text: empty for an empty cell, a number in its text form.
std::string CellText(const Variant& app, int row, int col) {
  return rtl::Utf8ToAnsi(CellOf(app, row, col).AsString());
}

}  // namespace

void SaveSpreadsheetFormat(TItemSession& d, const std::string& FileName) {
  Variant app = automation::CreateOleObject(kSpreadsheetServerName);
  app.Get("Workbooks").Call("Add");
  TLanguageList& langs = *d.GetLanguages();
  try {
    for (int c = 1; c <= langs.Count(); ++c) {
      PutCell(app, 1, c, langs.Language(c - 1)->Name);
      CellOf(app, 1, c).Get("Font").Put("Bold", Variant(true));
      CellOf(app, 1, c).Get("Font").Put("Italic", Variant(true));
      CellOf(app, 1, c).Get("Font").Put("Underline", Variant(true));
      CellOf(app, 1, c).Get("Font").Put("Color", Variant(kSpreadsheetHeaderColor));
    }
    for (int e = 0; e < d.EntryCount(); ++e) {
      TLanguageItem* entry = d.GetEntry(e);
      for (int c = 1; c <= langs.Count(); ++c) {
        if (entry->PositionAt(c - 1) == -1) continue;
        std::string text;
        entry->GetTextAt(c - 1, text);
        PutCell(app, e + 2, c, text);
      }
    }
    if (langs.Count() > 0)
      for (int c = 1; c <= langs.Count(); ++c) FirstSheet(app).Get("Columns", {Variant(c)}).Call("AutoFit");
  } catch (const std::exception&) {
    // An error while the cells are written skips the rest; what was written is saved.
  }
  app.Get("ActiveWorkbook").Call("SaveAs", {Variant(FileName)});
  app.Get("ActiveWorkbook").Call("Close");
  app.Call("Quit");
}

void LoadSpreadsheetFormat(TItemSession& d, const std::string& FileName) {
  Variant app = automation::CreateOleObject(kSpreadsheetServerName);
  app.Get("Workbooks").Call("Open", {Variant(FileName)});
  std::vector<int> columnMap;  // dictionary column of each sheet column
  // The rows are added together at the end (one merge per column, where adding them one
  // by one would shift every later word's position for each row).
  std::vector<std::vector<std::string>> rows;
  try {
    FirstSheet(app).Get("UsedRange").Call("Select");
    const int n = FirstSheet(app).Get("UsedRange").Get("Columns").Get("Count").AsInteger();
    const int m = FirstSheet(app).Get("UsedRange").Get("Rows").Get("Count").AsInteger();
    for (int c = 1; c <= n; ++c) {
      const std::string header = CellText(app, 1, c);
      if (!d.GetLanguages()->Exists(header)) {
        auto lang = std::make_unique<TLanguage>();
        lang->Name = header;
        lang->Caption = header;
        lang->Tag = "-" + header + ":" + ">";
        lang->IsRemark = false;
        lang->Numbered = true;
        d.AddLanguage(lang);
      }
      columnMap.push_back(d.GetLanguages()->IndexOf(header));
    }
    rows.reserve(static_cast<std::size_t>(std::max(m - 1, 0)));
    const auto width = static_cast<std::size_t>(d.GetLanguageCount());
    for (int r = 2; r <= m; ++r) {
      std::vector<std::string> texts(width);
      for (int c = 1; c <= n; ++c) {
        const int column = columnMap[std::size_t(c - 1)];
        if (column < 0 || static_cast<std::size_t>(column) >= width)
          throw std::out_of_range("sheet column " + std::to_string(c) + " has no dictionary column");
        texts[static_cast<std::size_t>(column)] = CellText(app, r, c);
      }
      rows.push_back(std::move(texts));
    }
  } catch (const std::exception&) {
    // An error while the sheet is read skips the remaining rows (and the row it was in);
    // the rows read before it are added.
  }
  try {
    d.AddEntries(rows);
  } catch (const std::exception&) {
    // A row the dictionary refuses ends the import; the rows before it were added.
  }
  columnMap.clear();
  app.Get("ActiveWorkbook").Call("Close");
  app.Call("Quit");
}
