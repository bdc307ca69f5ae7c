// Writes an .xlsx package through libxlsxwriter: one worksheet per sheet, each cell's
// font as a format (one format per distinct font), fitted column widths and the
// selection. Everything the library would refuse is checked before the file is begun,
// so an error names the cell instead of a library code.

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StagedFile.h"

namespace automation {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw rtl::EOleError("Workbook \"" + path + "\" cannot be saved: " + what);
}

void Validate(const WorkbookData& book, const std::string& path) {
  if (book.sheets.empty()) Fail(path, "it has no sheet");
  for (const auto& sheet : book.sheets) {
    for (const auto& [pos, cell] : sheet->cells()) {
      if (cell.value.index() != 1) continue;
      const std::string& text = std::get<std::string>(cell.value);
      std::string where =
          "cell " + CellRefName(pos.first, pos.second) + " of sheet \"" + sheet->name() + "\"";
      if (!IsValidUtf8(text)) Fail(path, where + " holds text that is not UTF-8");
      if (text.find('\0') != std::string::npos) Fail(path, where + " holds a zero byte");
    }
  }
}

// A text that holds "_x" + four hex digits + "_" itself would read back as the character
// that escape stands for: its "_" is written as the escape of "_" (_x005F_), as the format
// asks.
std::string EscapeLiteralEscapes(const std::string& text) {
  auto isHex = [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
        isHex(text[i + 2]) && isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5])) {
      out += "_x005F_";
      continue;
    }
    out += text[i];
  }
  return out;
}

class Writer {
 public:
  Writer(const std::string& target, const std::string& temp) : target_(target) {
    lxw_workbook_options options{};
    book_ = workbook_new_opt(temp.c_str(), &options);
    if (!book_) Fail(target_, "the workbook cannot be started");
    // The package stores when it was made; SOURCE_DATE_EPOCH (seconds since 1970), where it
    // is set, gives that time, so that the same workbook is the same bytes.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
      char* end = nullptr;
      const long long seconds = std::strtoll(epoch, &end, 10);
      if (*end == '\0' && seconds >= 0) {
        lxw_doc_properties properties{};
        properties.created = static_cast<time_t>(seconds);
        Check(workbook_set_properties(book_, &properties), "the workbook's properties");
      }
    }
  }
  ~Writer() {
    if (book_) workbook_close(book_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Check(lxw_error error, const std::string& where) {
    if (error != LXW_NO_ERROR) Fail(target_, where + ": " + lxw_strerror(error));
  }

  void AddSheet(const Sheet& sheet, std::size_t number) {
    std::string name = sheet.name();
    if (name.empty() || workbook_validate_sheet_name(book_, name.c_str()) != LXW_NO_ERROR)
      name = "Sheet" + std::to_string(number);
    lxw_worksheet* ws = workbook_add_worksheet(book_, name.c_str());
    if (!ws) Fail(target_, "sheet \"" + name + "\" cannot be added");
    for (const auto& [col, width] : sheet.columnWidths())
      Check(worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), width, nullptr),
            "width of column " + std::to_string(col));
    for (const auto& [pos, cell] : sheet.cells()) {
      lxw_row_t r = lxw_row_t(pos.first - 1);
      lxw_col_t c = lxw_col_t(pos.second - 1);
      lxw_format* format = FormatFor(cell.font);
      std::string where = "cell " + CellRefName(pos.first, pos.second);
      switch (cell.value.index()) {
        case 1:
          Check(worksheet_write_string(
                    ws, r, c, EscapeLiteralEscapes(std::get<std::string>(cell.value)).c_str(), format),
                where);
          break;
        case 2:
          Check(worksheet_write_number(ws, r, c, std::get<double>(cell.value), format), where);
          break;
        case 3:
          Check(worksheet_write_boolean(ws, r, c, std::get<bool>(cell.value) ? 1 : 0, format), where);
          break;
        default:
          Check(worksheet_write_blank(ws, r, c, format), where);
          break;
      }
    }
    const CellRect& sel = sheet.selection();
    if (!sel.empty())
      worksheet_set_selection(ws, lxw_row_t(sel.row1 - 1), lxw_col_t(sel.col1 - 1), lxw_row_t(sel.row2 - 1),
                              lxw_col_t(sel.col2 - 1));
  }

  void Close() {
    lxw_error error = workbook_close(book_);
    book_ = nullptr;
    Check(error, "writing the file");
  }

 private:
  lxw_format* FormatFor(const CellFont& font) {
    if (font.IsDefault()) return nullptr;
    auto it = formats_.find(font);
    if (it != formats_.end()) return it->second;
    lxw_format* format = workbook_add_format(book_);
    if (font.bold) format_set_bold(format);
    if (font.italic) format_set_italic(format);
    if (font.underline) format_set_underline(format, LXW_UNDERLINE_SINGLE);
    if (font.color) format_set_font_color(format, ColorToRgb(*font.color));
    formats_.emplace(font, format);
    return format;
  }

  std::string target_;
  lxw_workbook* book_ = nullptr;
  std::map<CellFont, lxw_format*> formats_;
};

}  // namespace

void WriteXlsx(const WorkbookData& book, const std::string& path) {
  Validate(book, path);
  // The staging file exists before the library opens it, so a file that cannot be
  // created is reported in our words, not on standard error by the library.
  try {
    rtl::TStagedFile staged(path, [&](const std::string& temp) {
      Writer writer(path, temp);
      for (std::size_t i = 0; i < book.sheets.size(); ++i) writer.AddSheet(*book.sheets[i], i + 1);
      writer.Close();
    });
    staged.Flush();
    staged.Commit();
    rtl::TFolderSync folder;
    folder.Add(staged.Folder());
    folder.Sync(path);
  } catch (const rtl::EStagedWriteError& e) {
    Fail(path, e.Reason());
  }
}

}  // namespace automation
