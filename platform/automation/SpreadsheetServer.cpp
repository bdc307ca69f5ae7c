// The application, its workbooks collection, the workbooks and their sheet collections.

#include "platform/automation/SpreadsheetServer.h"

#include <algorithm>
#include <filesystem>

#include "platform/automation/ServerRegistry.h"
#include "platform/automation/SpreadsheetObjects.h"
#include "platform/rtl/Exceptions.h"

namespace automation {

namespace {

// Folds only the letters a to z; other bytes, including those of accented UTF-8 letters, must
// match exactly. The size test comes first because std::equal would otherwise read past the end of
// a shorter b.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
           return up(x) == up(y);
         });
}

}  // namespace

// --- state -------------------------------------------------------------------------

void AppState::Activate(std::shared_ptr<WorkbookData> book) {
  // The pointer is copied into the list before it is moved into active; the other order would list
  // a null entry. The newest workbook is thus both last and active.
  books.push_back(book);
  active = std::move(book);
}

void AppState::Close(const std::shared_ptr<WorkbookData>& book) {
  // The flag lives in the shared workbook data, so each worksheet, range or font still held for
  // this workbook sees that it is closed.
  book->closed = true;
  std::erase(books, book);
  // With A, B and C opened in that order, C is active. Closing A leaves C active, closing C makes
  // B active, and with no workbook left active becomes null.
  if (active == book) active = books.empty() ? nullptr : books.back();
}

void AppObject::CheckUsable() const {
  if (app_->quit) throw rtl::EOleError(std::string(ClassName()) + ": the application has quit");
}

void BookObject::CheckUsable() const {
  // The application test runs first, so when the application has quit and the workbook is closed
  // too, the error speaks of the application.
  AppObject::CheckUsable();
  if (book_->closed) throw rtl::EOleError(std::string(ClassName()) + ": the workbook has been closed");
}

// Nothing is returned after the handler, so this function and ValueAsInteger both rely on Fail not
// returning.
bool ValueAsBoolean(const CallArgs& args, const Variant& value) {
  try {
    return value.AsBoolean();
  } catch (const rtl::EOleError& e) {
    args.Fail(std::string("value: ") + e.what());
  }
}

std::int32_t ValueAsInteger(const CallArgs& args, const Variant& value) {
  try {
    return value.AsInteger();
  } catch (const rtl::EOleError& e) {
    args.Fail(std::string("value: ") + e.what());
  }
}

// --- Application -------------------------------------------------------------------

const std::vector<Object::Member>& Application::Members() const {
  // Only DisplayAlerts and Visible come with a second handler, the one that runs when a value is
  // put on them.
  static const std::vector<Member> table =
      MemberTable<Application>()
          .Property("Workbooks", 0, 0, &Application::GetWorkbooks)
          .Property("ActiveWorkbook", 0, 0, &Application::GetActiveWorkbook)
          .Property("ActiveSheet", 0, 0, &Application::GetActiveSheet)
          .Method("Quit", 0, 0, &Application::Quit)
          .Property("DisplayAlerts", 0, 0, &Application::GetDisplayAlerts, &Application::PutDisplayAlerts)
          .Property("Visible", 0, 0, &Application::GetVisible, &Application::PutVisible)
          .Build();
  return table;
}

Variant Application::GetWorkbooks(const CallArgs&) {
  return Variant(std::make_shared<Workbooks>(app_));
}

Variant Application::GetActiveWorkbook(const CallArgs&) {
  // Having no open workbook is not an error here: the caller gets an empty Variant it can test
  // for.
  if (!app_->active) return Variant();
  return Variant(std::make_shared<Workbook>(app_, app_->active));
}

Variant Application::GetActiveSheet(const CallArgs&) {
  if (!app_->active) return Variant();
  // No active sheet is tracked, so the first sheet stands for it. front() needs the workbook to
  // have at least one.
  return Variant(std::make_shared<Worksheet>(app_, app_->active, app_->active->sheets.front()));
}

Variant Application::Quit(const CallArgs&) {
  // Whatever is still open is dropped unsaved, as when alerts are off.
  while (!app_->books.empty()) app_->Close(app_->books.back());
  // Set in the state that all objects of this application share, so CheckUsable raises for each of
  // them from here on, this one included.
  app_->quit = true;
  return Variant();
}

Variant Application::GetDisplayAlerts(const CallArgs&) {
  return Variant(app_->displayAlerts);
}
void Application::PutDisplayAlerts(const CallArgs& args, const Variant& value) {
  // Converted before it is stored, so a bad value leaves the old setting. Closing and quitting do
  // not consult the flag.
  app_->displayAlerts = ValueAsBoolean(args, value);
}
Variant Application::GetVisible(const CallArgs&) {
  return Variant(app_->visible);
}
void Application::PutVisible(const CallArgs& args, const Variant& value) {
  // There is no window to show; the flag is kept for whoever reads it back.
  app_->visible = ValueAsBoolean(args, value);
}

// --- Workbooks ---------------------------------------------------------------------

const std::vector<Object::Member>& Workbooks::Members() const {
  static const std::vector<Member> table = MemberTable<Workbooks>()
                                               .Method("Add", 0, 0, &Workbooks::Add)
                                               .Method("Open", 1, 1, &Workbooks::Open)
                                               .Property("Count", 0, 0, &Workbooks::GetCount)
                                               .Property("Item", 1, 1, &Workbooks::GetItem)
                                               .Method("Close", 0, 0, &Workbooks::CloseAll)
                                               .Build();
  return table;
}

Variant Workbooks::Add(const CallArgs&) {
  auto book = NewWorkbook();
  // Incremented before use, so the first name is Book1. The counter does not go down: once Book1
  // is closed, the next new workbook is still Book2.
  book->title = "Book" + std::to_string(++app_->untitled);
  app_->Activate(book);
  return Variant(std::make_shared<Workbook>(app_, book));
}

Variant Workbooks::Open(const CallArgs& args) {
  std::string path = args.String(0);
  if (path.empty()) args.Fail("the file name is empty");
  // Read before Activate, so a file that fails to load leaves the list and the active workbook as
  // they were. There is no search for a path already open, so opening one twice lists it twice.
  auto book = ReadWorkbook(path, app_->limits);
  app_->Activate(book);
  return Variant(std::make_shared<Workbook>(app_, book));
}

Variant Workbooks::GetCount(const CallArgs&) {
  return Variant(static_cast<int>(app_->books.size()));
}

Variant Workbooks::GetItem(const CallArgs& args) {
  const Variant& key = args.at(0);
  // A string is taken as a name, even "2"; other kinds are converted to a position. If two open
  // workbooks share a name, the one opened first is found.
  if (key.kind() == Variant::Kind::String) {
    for (const auto& book : app_->books)
      if (SameText(Workbook::NameOf(*book), key.AsString()))
        return Variant(std::make_shared<Workbook>(app_, book));
    args.Fail("no open workbook is named \"" + key.AsString() + "\"");
  }
  std::int32_t index = args.Integer(0);
  // Positions count from 1 in opening order, so 2 means books[1]. Refusing 0 here keeps the
  // subtraction below from wrapping to a huge index. Closing a workbook moves the later ones down
  // by one.
  if (index < 1 || index > static_cast<std::int32_t>(app_->books.size()))
    args.Fail("index " + std::to_string(index) + " is out of range");
  return Variant(std::make_shared<Workbook>(app_, app_->books[std::size_t(index - 1)]));
}

Variant Workbooks::CloseAll(const CallArgs&) {
  while (!app_->books.empty()) app_->Close(app_->books.back());
  return Variant();
}

// --- Workbook ----------------------------------------------------------------------

std::string Workbook::NameOf(const WorkbookData& book) {
  // A workbook with no file goes by its title. With a file it goes by the last part of the path,
  // so /data/sales.xls gives sales.xls, and SaveAs can therefore change the name that
  // Workbooks.Item finds it under.
  if (book.fullName.empty()) return book.title;
  return std::filesystem::path(book.fullName).filename().string();
}

const std::vector<Object::Member>& Workbook::Members() const {
  // Worksheets and Sheets lead to the same handler, so either name gives the same collection.
  static const std::vector<Member> table = MemberTable<Workbook>()
                                               .Property("Worksheets", 0, 1, &Workbook::GetWorksheets)
                                               .Property("Sheets", 0, 1, &Workbook::GetWorksheets)
                                               .Property("ActiveSheet", 0, 0, &Workbook::GetActiveSheet)
                                               .Method("SaveAs", 1, 1, &Workbook::SaveAs)
                                               .Method("Save", 0, 0, &Workbook::Save)
                                               .Method("Close", 0, 2, &Workbook::Close)
                                               .Property("Name", 0, 0, &Workbook::GetName)
                                               .Property("FullName", 0, 0, &Workbook::GetFullName)
                                               .Build();
  return table;
}

Variant Workbook::GetWorksheets(const CallArgs& args) {
  // An argument picks a sheet at once: Worksheets(2) gives what Worksheets.Item(2) would.
  if (args.size() == 0) return Variant(std::make_shared<Sheets>(app_, book_));
  return Sheets::Item(app_, book_, args);
}

Variant Workbook::GetActiveSheet(const CallArgs&) {
  return Variant(std::make_shared<Worksheet>(app_, book_, book_->sheets.front()));
}

Variant Workbook::SaveAs(const CallArgs& args) {
  std::string path = args.String(0);
  if (path.empty()) args.Fail("the file name is empty");
  // Written before the new name is taken over: if WriteWorkbook raises, the workbook keeps its
  // earlier file and a later Save still goes there.
  WriteWorkbook(*book_, path);
  book_->fullName = path;
  return Variant();
}

Variant Workbook::Save(const CallArgs& args) {
  // A new workbook has only a title, which is no path to write to, so it needs SaveAs first.
  if (book_->fullName.empty()) args.Fail("the workbook has no file yet");
  WriteWorkbook(*book_, book_->fullName);
  return Variant();
}

Variant Workbook::Close(const CallArgs& args) {
  // Close(SaveChanges, FileName): saves first only when asked to.
  if (args.has(0) && args.Boolean(0)) {
    // The file name is looked at only in this branch, so one given without a true SaveChanges has
    // no effect. Without it, the workbook's own file is written again.
    std::string path = args.has(1) ? args.String(1) : book_->fullName;
    if (path.empty()) args.Fail("the workbook has no file to be saved to");
    WriteWorkbook(*book_, path);
    book_->fullName = path;
  }
  // Reached only when no save was asked for or the save went through; a failed one raises earlier
  // and leaves the workbook open.
  app_->Close(book_);
  return Variant();
}

Variant Workbook::GetName(const CallArgs&) {
  return Variant(NameOf(*book_));
}
Variant Workbook::GetFullName(const CallArgs&) {
  return Variant(book_->fullName.empty() ? book_->title : book_->fullName);
}

// --- Sheets ------------------------------------------------------------------------

const std::vector<Object::Member>& Sheets::Members() const {
  static const std::vector<Member> table = MemberTable<Sheets>()
                                               .Property("Count", 0, 0, &Sheets::GetCount)
                                               .Property("Item", 1, 1, &Sheets::GetItem)
                                               .Build();
  return table;
}

// Serves both Workbook.Worksheets(x) and Sheets.Item(x), so it is static and takes the state and
// the workbook as arguments. As with workbooks, a string is a name and anything else a position,
// so "1" looks for a sheet of that name while 1 is the first sheet.
Variant Sheets::Item(const std::shared_ptr<AppState>& app, const std::shared_ptr<WorkbookData>& book,
                     const CallArgs& args) {
  const Variant& key = args.at(0);
  if (key.kind() == Variant::Kind::String) {
    for (const auto& sheet : book->sheets)
      if (SameText(sheet->name(), key.AsString()))
        return Variant(std::make_shared<Worksheet>(app, book, sheet));
    args.Fail("no sheet is named \"" + key.AsString() + "\"");
  }
  std::int32_t index = args.Integer(0);
  if (index < 1 || index > static_cast<std::int32_t>(book->sheets.size()))
    args.Fail("index " + std::to_string(index) + " is out of range");
  return Variant(std::make_shared<Worksheet>(app, book, book->sheets[std::size_t(index - 1)]));
}

Variant Sheets::GetCount(const CallArgs&) {
  return Variant(static_cast<int>(book_->sheets.size()));
}
Variant Sheets::GetItem(const CallArgs& args) {
  return Item(app_, book_, args);
}

// --- the server --------------------------------------------------------------------

std::shared_ptr<Object> NewSpreadsheetApplication(const ReadLimits& limits) {
  // Each call makes its own state, so two applications share neither workbooks nor a quit flag.
  // The state lives until the last object holding it is gone, which may be after the Application
  // itself.
  auto state = std::make_shared<AppState>();
  state->limits = limits;
  return std::make_shared<Application>(std::move(state));
}

void RegisterSpreadsheetServer(ServerRegistry& registry) {
  // The lambda supplies the default limits; a plain pointer to NewSpreadsheetApplication would
  // lose the default argument and not fit a factory that takes none.
  registry.Register(kSpreadsheetProgId, [] { return NewSpreadsheetApplication(); });
}

}  // namespace automation
