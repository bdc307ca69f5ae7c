#include "localiser/SpreadsheetFormat.h"

#include <exception>
#include <memory>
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

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char a = s[s.size() - suffix.size() + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (a != suffix[i]) return false;
  }
  return true;
}

bool IsWorkbookName(const std::string& name) {
  return EndsWithNoCase(name, ".xlsx") || EndsWithNoCase(name, ".csv");
}

}  // namespace

void TItemSession::ExportSpreadsheet(const std::string& FileName) {
  Variant app = automation::CreateOleObject(kSpreadsheetServerName);
  app.Get("Workbooks").Call("Add");
  TLanguageList& langs = *GetLanguages();
  try {
    for (int c = 1; c <= langs.Count(); ++c) {
      PutCell(app, 1, c, langs.Language(c - 1)->Name);
      CellOf(app, 1, c).Get("Font").Put("Bold", Variant(true));
      CellOf(app, 1, c).Get("Font").Put("Italic", Variant(true));
      CellOf(app, 1, c).Get("Font").Put("Underline", Variant(true));
      CellOf(app, 1, c).Get("Font").Put("Color", Variant(kSpreadsheetHeaderColor));
    }
    for (int e = 0; e < EntryCount(); ++e) {
      TLanguageItem* entry = GetEntry(e);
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

void TItemSession::ImportSpreadsheet(const std::string& FileName) {
  Variant app = automation::CreateOleObject(kSpreadsheetServerName);
  app.Get("Workbooks").Call("Open", {Variant(FileName)});
  auto texts = std::make_unique<TLanguageWord>();
  std::vector<int> columnMap;  // dictionary column of each sheet column
  try {
    FirstSheet(app).Get("UsedRange").Call("Select");
    const int n = FirstSheet(app).Get("UsedRange").Get("Columns").Get("Count").AsInteger();
    const int m = FirstSheet(app).Get("UsedRange").Get("Rows").Get("Count").AsInteger();
    for (int c = 1; c <= n; ++c) {
      const std::string header = CellText(app, 1, c);
      if (!GetLanguages()->Exists(header)) {
        auto lang = std::make_unique<TLanguage>();
        lang->Name = header;
        lang->Caption = header;
        lang->Tag = "-" + header + ":" + ">";
        lang->IsRemark = false;
        lang->Numbered = true;
        AddLanguage(lang);
      }
      columnMap.push_back(GetLanguages()->IndexOf(header));
    }
    for (int r = 2; r <= m; ++r) {
      texts->Reset(GetLanguageCount());
      for (int c = 1; c <= n; ++c) texts->SetStrings(columnMap[std::size_t(c - 1)], CellText(app, r, c));
      AddEntry(*texts);
    }
  } catch (const std::exception&) {
    // An error while the sheet is read skips the remaining rows; what was added stays.
  }
  texts.reset();
  columnMap.clear();
  app.Get("ActiveWorkbook").Call("Close");
  app.Call("Quit");
}

void TItemSession::ExportByKind(const std::string& FileName, int Kind) {
  switch (Kind) {
    case kExportSpreadsheet:
      ExportSpreadsheet(FileName);
      break;
    case kExportWide:
      SaveToFileWide(FileName);
      break;
    default:
      ExportText(FileName);
      break;  // kExportText and every unknown kind
  }
}

void TItemSession::ImportByKind(const std::string& FileName, int Kind) {
  if (Kind == kImportSpreadsheet)
    ImportSpreadsheet(FileName);
  else
    ImportText(FileName);
}

int ExportKindForFileName(const std::string& FileName) {
  return IsWorkbookName(FileName) ? kExportSpreadsheet : kExportText;
}

int ImportKindForFileName(const std::string& FileName) {
  return IsWorkbookName(FileName) ? kImportSpreadsheet : kImportText;
}
