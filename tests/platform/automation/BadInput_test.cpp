// The workbook readers on damaged or hostile files: each failure is the automation error
// naming the file and what is wrong, nesting does not reach the stack, and reading never
// writes or changes a file.

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/automation/WorkbookFiles.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/automation/ZipParts.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using automation::ReadWorkbook;

std::size_t filesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Every cut of a small workbook fails as a whole: the archive cannot be opened, or a part
// cannot be read; never a crash, never a half-read sheet.
TEST(WorkbookBadInput, WorkbookTruncatedAtEveryByte) {
  fwtest::TempDir dir;
  const std::string whole = dir.file("whole.xlsx");
  fwtest::WriteZip(whole, fwtest::MinimalWorkbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                                  "<si><t>English</t></si>"));
  const std::string bytes = fwtest::readFile(whole);
  ASSERT_EQ(automation::CellText(ReadWorkbook(whole)->sheets[0]->Find(1, 1)->value), "English");
  const std::string cut = dir.file("cut.xlsx");
  std::set<std::string> reasons;
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE("truncated to " + std::to_string(n) + " bytes");
    fwtest::writeFile(cut, std::string_view(bytes).substr(0, n));
    try {
      ReadWorkbook(cut);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EOleError& e) {
      const std::string message = e.what();
      const std::string opened = "Workbook \"" + cut + "\" cannot be opened: ";
      ASSERT_EQ(message.rfind(opened, 0), 0u) << message;
      reasons.insert(message.substr(opened.size()));
    }
    EXPECT_EQ(fwtest::readFile(cut), bytes.substr(0, n));
  }
  // What the archive library says about a cut archive.
  for (const std::string& r : reasons)
    EXPECT_TRUE(r == "Not a zip archive" || r == "Premature end of file") << r;
  EXPECT_EQ(filesIn(dir.path()), 2u);
}

// Elements nested 100000 deep in a sheet, a shared string and the styles: read without
// recursion; the cell beside them is still found.
TEST(WorkbookBadInput, DeepNestingInTheParts) {
  fwtest::TempDir dir;
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<x>";
  for (int i = 0; i < 100000; ++i) deep += "</x>";
  const std::string file = dir.file("deep.xlsx");
  fwtest::WriteZip(file,
                   fwtest::MinimalWorkbook("<row r=\"1\">" + deep + "<c r=\"B1\" t=\"s\"><v>0</v></c></row>",
                                           "<si><r>" + deep + "<t>deep</t></r></si>",
                                           "<styleSheet><fonts>" + deep + "</fonts></styleSheet>"));
  auto book = ReadWorkbook(file);
  EXPECT_EQ(automation::CellText(book->sheets[0]->Find(1, 2)->value), "deep");
}

// An empty file, a folder and an unreadable file given as the workbook, for both formats.
TEST(WorkbookBadInput, EmptyFolderAndUnreadableFiles) {
  fwtest::TempDir dir;
  const std::string empty = dir.write("empty.xlsx", "");
  const std::string folder = dir.file("folder.xlsx");
  const std::string csvFolder = dir.file("folder.csv");
  fs::create_directory(folder);
  fs::create_directory(csvFolder);
  EXPECT_THROW_MSG(ReadWorkbook(empty), rtl::EOleError,
                   "Workbook \"" + empty + "\" cannot be opened: Not a zip archive");
#ifdef _WIN32
  // The zip library's own words for a folder on Windows, where a folder cannot be opened as a file.
  EXPECT_THROW_MSG(ReadWorkbook(folder), rtl::EOleError,
                   "Workbook \"" + folder + "\" cannot be opened: Can't open file: Permission denied");
#else
  EXPECT_THROW_MSG(ReadWorkbook(folder), rtl::EOleError,
                   "Workbook \"" + folder + "\" cannot be opened: Operation not supported");
#endif
  EXPECT_THROW_MSG(ReadWorkbook(csvFolder), rtl::EOleError,
                   "Workbook \"" + csvFolder + "\": the file cannot be opened");
  EXPECT_EQ(filesIn(dir.path()), 3u);
  EXPECT_EQ(filesIn(folder), 0u);
  EXPECT_UNPRIVILEGED(dir.path(), [&] {
    const std::string locked = dir.write("locked.csv", "a,b\r\n");
    ASSERT_EQ(::chmod(locked.c_str(), 0200), 0);
    EXPECT_THROW_MSG(ReadWorkbook(locked), rtl::EOleError,
                     "Workbook \"" + locked + "\": the file cannot be opened");
  });
}

}  // namespace
