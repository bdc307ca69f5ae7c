/*
 * Wraps one shared application state and its workbooks in the chain of objects a caller walks:
 * application, workbooks, workbook, sheets, worksheet, range and font. Each class answers calls
 * through the name table its Members() returns, and the handlers read or change the shared data
 * directly. A getter that yields an object builds a new wrapper each time, so two wrappers of one
 * sheet see the same cells. AppObject and BookObject carry the shared pointers and the CheckUsable
 * tests, which look at the quit and closed flags.
 */
#pragma once
// The spreadsheet server's object classes (see SpreadsheetServer.h for what each one
// answers). Every object keeps the application's state alive and, below the
// workbooks collection, the workbook it belongs to, so an object handed out earlier
// never dangles: it raises once its workbook is closed or the application has quit.

#include <memory>
#include <vector>

#include "platform/automation/Object.h"
#include "platform/automation/SpreadsheetServer.h"

namespace automation {

// One instance serves all the objects of one application. It points to workbook data and not to
// the wrapper objects, so their shared pointers to it form no cycle.
struct AppState {
  ReadLimits limits;
  std::vector<std::shared_ptr<WorkbookData>> books;  // the open workbooks, oldest first
  // Null while no workbook is open; otherwise the last entry of books, since Activate appends and
  // Close falls back to the newest one left.
  std::shared_ptr<WorkbookData> active;
  // Goes from false to true once and is not set back, so the objects of an application that has
  // quit stay unusable.
  bool quit = false;
  bool displayAlerts = true;
  bool visible = false;
  int untitled = 0;  // numbers the names of new workbooks

  void Activate(std::shared_ptr<WorkbookData> book);
  void Close(const std::shared_ptr<WorkbookData>& book);
};

class AppObject : public Object {
 public:
  explicit AppObject(std::shared_ptr<AppState> app) : app_(std::move(app)) {}

 protected:
  // The error is built from ClassName(), so it names the derived class the call was made on.
  void CheckUsable() const override;
  std::shared_ptr<AppState> app_;
};

class BookObject : public AppObject {
 public:
  BookObject(std::shared_ptr<AppState> app, std::shared_ptr<WorkbookData> book)
      : AppObject(std::move(app)), book_(std::move(book)) {}

 protected:
  // Adds the workbook test to the application test; a further override has to keep calling this
  // one.
  void CheckUsable() const override;
  // Closing a workbook drops it from AppState::books, but this pointer keeps the data, and with it
  // the closed flag, readable.
  std::shared_ptr<WorkbookData> book_;
};

class Application : public AppObject {
 public:
  using AppObject::AppObject;
  std::string_view ClassName() const override { return "Application"; }

 protected:
  const std::vector<Member>& Members() const override;

 private:
  Variant GetWorkbooks(const CallArgs&);
  Variant GetActiveWorkbook(const CallArgs&);
  Variant GetActiveSheet(const CallArgs&);
  Variant Quit(const CallArgs&);
  Variant GetDisplayAlerts(const CallArgs&);
  void PutDisplayAlerts(const CallArgs&, const Variant&);
  Variant GetVisible(const CallArgs&);
  void PutVisible(const CallArgs&, const Variant&);
};

class Workbooks : public AppObject {
 public:
  using AppObject::AppObject;
  std::string_view ClassName() const override { return "Workbooks"; }

 protected:
  const std::vector<Member>& Members() const override;

 private:
  Variant Add(const CallArgs&);
  Variant Open(const CallArgs&);
  Variant GetCount(const CallArgs&);
  Variant GetItem(const CallArgs&);
  Variant CloseAll(const CallArgs&);
};

class Workbook : public BookObject {
 public:
  using BookObject::BookObject;
  std::string_view ClassName() const override { return "Workbook"; }
  // Static, so that Workbooks can compare names without building a Workbook for each candidate.
  static std::string NameOf(const WorkbookData& book);

 protected:
  const std::vector<Member>& Members() const override;

 private:
  Variant GetWorksheets(const CallArgs&);
  Variant GetActiveSheet(const CallArgs&);
  Variant SaveAs(const CallArgs&);
  Variant Save(const CallArgs&);
  Variant Close(const CallArgs&);
  Variant GetName(const CallArgs&);
  Variant GetFullName(const CallArgs&);
};

class Sheets : public BookObject {
 public:
  using BookObject::BookObject;
  std::string_view ClassName() const override { return "Sheets"; }
  // The sheet an index (from 1) or a name (any case) designates.
  static Variant Item(const std::shared_ptr<AppState>& app, const std::shared_ptr<WorkbookData>& book,
                      const CallArgs& args);

 protected:
  const std::vector<Member>& Members() const override;

 private:
  Variant GetCount(const CallArgs&);
  Variant GetItem(const CallArgs&);
};

class Worksheet : public BookObject {
 public:
  Worksheet(std::shared_ptr<AppState> app, std::shared_ptr<WorkbookData> book, std::shared_ptr<Sheet> sheet)
      : BookObject(std::move(app), std::move(book)), sheet_(std::move(sheet)) {}
  std::string_view ClassName() const override { return "Worksheet"; }

 protected:
  const std::vector<Member>& Members() const override;

 private:
  Variant GetCells(const CallArgs&);
  void PutCells(const CallArgs&, const Variant&);
  Variant GetColumns(const CallArgs&);
  Variant GetRows(const CallArgs&);
  Variant GetUsedRange(const CallArgs&);
  Variant GetName(const CallArgs&);
  void PutName(const CallArgs&, const Variant&);
  Variant GetIndex(const CallArgs&);

  // Identifies the sheet by pointer and not by position or name, so a rename leaves this object on
  // the same sheet and GetIndex has to search for the position.
  std::shared_ptr<Sheet> sheet_;
};

class Range : public BookObject {
 public:
  // The view decides what Count counts and whether AutoFit is allowed, not which cells are
  // covered: rows 1 to 4 by columns 1 to 3 count as 12 cells, 4 rows or 3 columns.
  enum class View { Cells, Rows, Columns };
  Range(std::shared_ptr<AppState> app, std::shared_ptr<WorkbookData> book, std::shared_ptr<Sheet> sheet,
        CellRect rect, View view)
      : BookObject(std::move(app), std::move(book)), sheet_(std::move(sheet)), rect_(rect), view_(view) {}
  std::string_view ClassName() const override { return "Range"; }
  Variant DefaultValue() override;

  // Stores a value put into a single cell (through Range.Value or Worksheet.Cells).
  static void StoreValue(Sheet& sheet, std::int32_t row, std::int32_t col, const Variant& value,
                         const CallArgs& args);

 protected:
  const std::vector<Member>& Members() const override;

 private:
  // Carries over the application, workbook and sheet, so a derived range differs only in rectangle
  // and view.
  Variant Make(CellRect rect, View view) const;
  Variant GetValue(const CallArgs&);
  void PutValue(const CallArgs&, const Variant&);
  Variant GetText(const CallArgs&);
  Variant GetFont(const CallArgs&);
  Variant GetCells(const CallArgs&);
  Variant GetColumns(const CallArgs&);
  Variant GetRows(const CallArgs&);
  Variant GetCount(const CallArgs&);
  Variant GetRow(const CallArgs&);
  Variant GetColumn(const CallArgs&);
  Variant GetEntireColumn(const CallArgs&);
  Variant GetEntireRow(const CallArgs&);
  Variant AutoFit(const CallArgs&);
  Variant GetColumnWidth(const CallArgs&);
  void PutColumnWidth(const CallArgs&, const Variant&);
  Variant Select(const CallArgs&);

  std::shared_ptr<Sheet> sheet_;
  // Fixed at construction, with corners counted from 1 and both included. It may be empty, which
  // is why handlers test empty() before they loop.
  CellRect rect_;
  View view_;
};

class Font : public BookObject {
 public:
  Font(std::shared_ptr<AppState> app, std::shared_ptr<WorkbookData> book, std::shared_ptr<Sheet> sheet,
       CellRect rect)
      : BookObject(std::move(app), std::move(book)), sheet_(std::move(sheet)), rect_(rect) {}
  std::string_view ClassName() const override { return "Font"; }

 protected:
  const std::vector<Member>& Members() const override;

 private:
  CellFont First() const;
  // Has no body here, so it can be used only in the source file that defines it.
  template <class F>
  void Change(const CallArgs& args, F change);
  Variant GetBold(const CallArgs&);
  void PutBold(const CallArgs&, const Variant&);
  Variant GetItalic(const CallArgs&);
  void PutItalic(const CallArgs&, const Variant&);
  Variant GetUnderline(const CallArgs&);
  void PutUnderline(const CallArgs&, const Variant&);
  Variant GetColor(const CallArgs&);
  void PutColor(const CallArgs&, const Variant&);

  std::shared_ptr<Sheet> sheet_;
  CellRect rect_;
};

// A value put on a member, converted with the member's name in the error.
bool ValueAsBoolean(const CallArgs& args, const Variant& value);
std::int32_t ValueAsInteger(const CallArgs& args, const Variant& value);

}  // namespace automation
