/*
 * Writes settings files through TIniFile and compares both the exact bytes on disk and the values
 * read back. By default a write reaches the file at once, and another store open on the same path
 * sees it at its next read; with TIniSave::OnUpdateFile changes stay in the store until
 * UpdateFile. The later tests make the save fail in different ways and check that
 * EIniFileException names the path and that the old file survives. Names match without regard to
 * case, letters of the code page included.
 */
#include "platform/rtl/IniFiles.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <iterator>

#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using rtl::TIniFile;

// Copies the list into a vector, which GoogleTest can compare and print.
std::vector<std::string> rows(const rtl::TStrings& list) {
  std::vector<std::string> r;
  for (int i = 0; i < list.Count(); ++i) r.push_back(list.Strings(i));
  return r;
}

TEST(TIniFile, WritesCreateFileSectionsAndKeysAndReadBack) {
  fwtest::TempDir dir;
  const std::string path = dir.file("Convert.cfg");
  {
    // The store goes out of scope before the file is checked, and a second store reads the values
    // back, so they must come from disk.
    TIniFile ini(path);
    ini.WriteString("Options", "0", "Flat|FLAT =");
    ini.WriteBool("Checked", "0", true);
    ini.WriteBool("Action", "0", false);
    ini.WriteInteger("Language", "CurrentLang", -2);
    // Written after other sections exist, yet it must land in the first one, behind key 0.
    ini.WriteString("Options", "1", "Hot|HOTTRACK =");
    ini.WriteString("Directory", "Dir", "");
  }
  // Sections are parted by one blank line, with none after the last.
  EXPECT_EQ(fwtest::readFile(path),
            "[Options]\r\n0=Flat|FLAT =\r\n1=Hot|HOTTRACK =\r\n\r\n"
            "[Checked]\r\n0=1\r\n\r\n"
            "[Action]\r\n0=0\r\n\r\n"
            "[Language]\r\nCurrentLang=-2\r\n\r\n"
            "[Directory]\r\nDir=\r\n");
  TIniFile again(path);
  EXPECT_EQ(again.ReadString("Options", "1", "none"), "Hot|HOTTRACK =");
  EXPECT_TRUE(again.ReadBool("Checked", "0", false));
  EXPECT_FALSE(again.ReadBool("Action", "0", true));
  EXPECT_EQ(again.ReadInteger("Language", "CurrentLang", 0), -2);
  // A key that is present but empty yields the empty string; the default is for a missing key or
  // section.
  EXPECT_EQ(again.ReadString("Directory", "Dir", "default"), "");
  EXPECT_EQ(again.ReadString("Directory", "Other", "default"), "default");
  EXPECT_EQ(again.ReadString("Missing", "Dir", "default"), "default");
}

TEST(TIniFile, NamesIgnoreCaseOfTheCodePageLetters) {
  fwtest::TempDir dir;
  // 0xC9 and 0xE9, and 0xC0 and 0xE0, are pairs of capital and small letter in page 1252.
  const std::string path = dir.write("Convert.cfg", "[Options]\r\nKey=1\r\n[\xC9tat]\r\n\xC0=x\r\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("OPTIONS", "KEY", ""), "1");
  EXPECT_EQ(ini.ReadString("\xE9TAT", "\xE0", ""), "x");
  ini.WriteString("options", "key", "2");  // updates the existing key in place
  // The update keeps the spelling already in the file, not the one passed in. Saving also lays the
  // file out anew, which adds the blank line the input lacked.
  EXPECT_EQ(fwtest::readFile(path), "[Options]\r\nKey=2\r\n\r\n[\xC9tat]\r\n\xC0=x\r\n");
  EXPECT_TRUE(ini.SectionExists("\xE9tat"));
  EXPECT_TRUE(ini.ValueExists("OPTIONS", "kEY"));
}

TEST(TIniFile, SectionsListInFileOrderAndValueListsLeaveOutEmptyValues) {
  fwtest::TempDir dir;
  // The input mixes "\n" with lone "\r" line ends and holds a comment, a line without "=", padding
  // and a value with "=" in it.
  const std::string path = dir.write("Convert.cfg",
                                     "; kept comment\n"
                                     "[Options]\n"
                                     "2=second|B\n"
                                     "0=\n"
                                     "  1  =  padded value  \n"
                                     "junk line without equals\n"
                                     "x=a=b\n"
                                     "[Other]\r"
                                     "k=v\r");
  TIniFile ini(path);
  rtl::TStringList list;
  ini.ReadSection("options", list);
  // The key with an empty value is listed here, though ReadSectionValues leaves it out.
  EXPECT_EQ(rows(list), (std::vector<std::string>{"2", "0", "1", "x"}));
  ini.ReadSectionValues("OPTIONS", list);
  // Padding around key and value is dropped, and the line splits at its first "=": key "x" has the
  // value "a=b".
  EXPECT_EQ(rows(list), (std::vector<std::string>{"2=second|B", "1=padded value", "x=a=b"}));
  ini.ReadSections(list);
  EXPECT_EQ(rows(list), (std::vector<std::string>{"Options", "Other"}));
  ini.ReadSection("Missing", list);
  // A missing section empties the list, which still held the section names from the call before.
  EXPECT_EQ(list.Count(), 0);
  ini.WriteString("Options", "3", "new");
  ini.ReadSection("Options", list);
  EXPECT_EQ(rows(list), (std::vector<std::string>{"2", "0", "1", "x", "3"}));
  EXPECT_EQ(ini.ReadString("Other", "k", ""), "v");
}

TEST(TIniFile, IntegersAndBooleansReadDecimalOrHexWithDefaults) {
  fwtest::TempDir dir;
  const std::string path = dir.write(
      "Convert.cfg", "[S]\nd=12\nh=0x1F\nH2=0X10\ns=$20\nn=-3\nbad=abc\nempty=\nzero=0\nzhex=0x0\n");
  TIniFile ini(path);
  // The two boolean columns tell a read value from a default: where they agree the value was read,
  // where they differ the default came back. Any number but zero is true, -3 included. An empty
  // value counts as no number and gives the default, unlike in ReadString.
  const struct {
    const char* key;
    int integer;     // with default -9
    bool boolTrue;   // with default true
    bool boolFalse;  // with default false
  } cases[] = {
      {"d", 12, true, true},      {"h", 31, true, true},        {"H2", 16, true, true},
      {"s", 32, true, true},      {"n", -3, true, true},        {"bad", -9, true, false},
      {"empty", -9, true, false}, {"missing", -9, true, false}, {"zero", 0, false, false},
      {"zhex", 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(ini.ReadInteger("S", c.key, -9), c.integer);
    EXPECT_EQ(ini.ReadBool("S", c.key, true), c.boolTrue);
    EXPECT_EQ(ini.ReadBool("S", c.key, false), c.boolFalse);
  }
}

TEST(TIniFile, ValuesAreReadUpTo2047Characters) {
  fwtest::TempDir dir;
  const std::string path = dir.file("Convert.cfg");
  // 2050 characters, three more than a read returns.
  const std::string longValue = std::string(2047, 'a') + "bcd";
  TIniFile ini(path);
  ini.WriteString("S", "k", longValue);
  EXPECT_EQ(ini.ReadString("S", "k", ""), std::string(2047, 'a'));
  rtl::TStringList list;
  ini.ReadSectionValues("S", list);
  // The limit counts the value alone, so the row is two characters longer with its "k=".
  EXPECT_EQ(rows(list), (std::vector<std::string>{"k=" + std::string(2047, 'a')}));
  EXPECT_NE(fwtest::readFile(path).find(longValue), std::string::npos);  // stored whole
}

TEST(TIniFile, EraseSectionReachesTheFileAndOtherStoresSeeIt) {
  fwtest::TempDir dir;
  const std::string path = dir.write("Convert.cfg", "[Checked]\n0=1\n[FLAT =]\n0=a\n1=b\n[Action]\n0=1\n");
  TIniFile writer(path);
  TIniFile reader(path);
  // Makes reader load the section before writer erases it, so that "gone" below proves reader
  // looked at the file again.
  EXPECT_EQ(reader.ReadString("flat =", "1", ""), "b");
  writer.EraseSection("Flat =");
  // Erasing a section that is not there raises nothing and changes nothing.
  writer.EraseSection("Missing");
  EXPECT_EQ(fwtest::readFile(path), "[Checked]\r\n0=1\r\n\r\n[Action]\r\n0=1\r\n");
  EXPECT_EQ(reader.ReadString("FLAT =", "1", "gone"), "gone");
  // The same in the other direction: the write must keep writer's erasure and be visible to
  // writer.
  reader.WriteString("Checked", "1", "0");
  EXPECT_EQ(writer.ReadString("Checked", "1", ""), "0");
  writer.DeleteKey("checked", "0");
  EXPECT_FALSE(reader.ValueExists("Checked", "0"));

  TIniFile none(dir.file("never.cfg"));
  none.EraseSection("Options");  // nothing to erase: no file appears
  EXPECT_FALSE(fs::exists(dir.file("never.cfg")));
}

// A store that saves on UpdateFile changes the file once, with everything written and
// erased since; before that the file is as it was, and a refused save leaves it so.
TEST(TIniFile, WritesSavedOnUpdateFileReachTheFileTogether) {
  fwtest::TempDir dir;
  const std::string old = "[Options]\r\n0=Old|OLD =\r\n\r\n[OLD =]\r\n0=x\r\n";
  const std::string path = dir.write("Convert.cfg", old);
  TIniFile ini(path, rtl::TIniRefresh::FirstCall, rtl::TIniSave::OnUpdateFile);
  ini.EraseSection("OLD =");
  ini.WriteString("Options", "0", "New|NEW =");
  ini.WriteBool("Checked", "0", true);
  EXPECT_EQ(ini.ReadString("Options", "0", ""), "New|NEW =");  // the store sees its own writes
  // The file still has its old bytes although the store already answers with the new value.
  EXPECT_EQ(fwtest::readFile(path), old);
  ini.UpdateFile();
  EXPECT_EQ(fwtest::readFile(path), "[Options]\r\n0=New|NEW =\r\n\r\n[Checked]\r\n0=1\r\n");
  EXPECT_EQ(TIniFile(path).ReadString("Checked", "0", ""), "1");

  // Without the write bit the save is refused, but not before UpdateFile: the WriteString below
  // merely changes the store.
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  TIniFile refused(path, rtl::TIniRefresh::FirstCall, rtl::TIniSave::OnUpdateFile);
  refused.WriteString("Options", "1", "More|MORE =");
  EXPECT_THROW_MSG(refused.UpdateFile(), rtl::EIniFileException, "Unable to write to " + path);
  EXPECT_EQ(fwtest::readFile(path), "[Options]\r\n0=New|NEW =\r\n\r\n[Checked]\r\n0=1\r\n");
}

TEST(TIniFile, RefusedWriteUnderARegularFileNamesTheFile) {
  fwtest::TempDir dir;
  // The path runs through a regular file as if it were a folder, so it cannot be created by root
  // either.
  const std::string path = dir.write("plain", "x") + "/Convert.cfg";
  TIniFile ini(path);
  EXPECT_THROW_MSG(ini.WriteString("Options", "0", "a|B"), rtl::EIniFileException,
                   "Unable to write to " + path);
  EXPECT_EQ(ini.ReadString("Options", "0", "none"), "none");  // the refused change is forgotten
}

// A file size limit makes the write fail for root as well.
TEST(TIniFile, RefusedWriteLeavesTheOldFileIntact) {
#ifdef _WIN32
  GTEST_SKIP() << "a limit of the file size (setrlimit) is POSIX's";
#else
  fwtest::TempDir dir;
  // The first section alone takes 115 bytes, well over the limit of 64 set below.
  const std::string old = "[Options]\r\n0=" + std::string(100, 'v') + "\r\n\r\n[Checked]\r\n0=1\r\n";
  const std::string path = dir.write("Convert.cfg", old);
  TIniFile ini(path);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
  // write fail with an error that TIniFile can report.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // The soft limit alone is lowered, because an ordinary process could not raise the hard limit
  // again.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW_MSG(ini.WriteString("Options", "1", std::string(200, 'x')), rtl::EIniFileException,
                   "Unable to write to " + path);
  // Erasing shortens the file, but what remains is still over 64 bytes, so this save fails too.
  EXPECT_THROW_MSG(ini.EraseSection("Checked"), rtl::EIniFileException, "Unable to write to " + path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Restored after the limit is lifted; the other way round, a write over the limit in between
  // could end the process.
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(fwtest::readFile(path), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // no temp file
  // The store has dropped the refused changes as well: the new key is absent and the erased
  // section is back.
  EXPECT_EQ(ini.ReadString("Options", "1", "none"), "none");
  EXPECT_EQ(ini.ReadString("Checked", "0", ""), "1");
#endif
}

// Refused for a user (root writes into any folder): the child runs as one.
TEST(TIniFile, RefusedWriteInAReadOnlyFolder) {
  fwtest::TempDir dir;
  const std::string old = "[Options]\r\n0=Flat|FLAT =\r\n";
  const std::string path = dir.write("ro/Convert.cfg", old);
  EXPECT_UNPRIVILEGED(dir.path(), [&] {
    // Done inside the child, after the file exists; the folder can still be read but takes no new
    // files.
    ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0555), 0);
    TIniFile ini(path);
    EXPECT_THROW_MSG(ini.WriteString("Options", "1", "x"), rtl::EIniFileException,
                     "Unable to write to " + path);
    EXPECT_EQ(fwtest::readFile(path), old);
  });
}

// A read-only settings file is not replaced, for root as for any user: its owner's write
// bit decides, as for a form.
TEST(TIniFile, AReadOnlyFileIsRefusedForEveryUser) {
  fwtest::TempDir dir;
  const std::string old = "[Options]\r\n0=Flat|FLAT =\r\n";
  const std::string path = dir.write("Convert.cfg", old);
  ::chmod(path.c_str(), 0444);
  // Returns an empty string when the write is refused with the right message, otherwise what
  // happened instead. It returns a value, so ASSERT macros cannot be used inside, and the same
  // check can run as the current user and again in the unprivileged child.
  const auto refused = [&]() -> std::string {
    TIniFile ini(path);
    try {
      ini.WriteString("Options", "1", "x");
    } catch (const rtl::EIniFileException& e) {
      return e.what() == "Unable to write to " + path ? "" : e.what();
    }
    return "written";
  };
  EXPECT_EQ(refused(), "");
  EXPECT_UNPRIVILEGED(dir.path(), [&] { EXPECT_EQ(refused(), ""); });
  EXPECT_EQ(fwtest::readFile(path), old);
  // The settings file is the folder's one entry, so neither attempt left a temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
