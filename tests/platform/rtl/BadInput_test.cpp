// The settings store on damaged or hostile files: reading never fails and never touches
// the file, and a write that cannot be made whole leaves the file as it was.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFiles.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using rtl::TIniFile;

struct Entry {
  const char* section;
  const char* key;
  const char* value;
};

// A settings file as the main window writes it.
const Entry kSettings[] = {
    {"Options", "0", "Flat|FLAT ="},
    {"Options", "1", "Charset|CHARSET ="},
    {"Checked", "0", "1"},
    {"Checked", "1", "0"},
    {"CHARSET =", "0", "RUSSIAN_CHARSET"},
    {"Directory", "Dir", "/home/user/forms"},
};

std::string settingsText() {
  std::string text, section;
  for (const Entry& e : kSettings) {
    if (section != e.section) {
      if (!section.empty()) text += "\r\n";
      section = e.section;
      text += "[" + section + "]\r\n";
    }
    text += std::string(e.key) + "=" + e.value + "\r\n";
  }
  return text;
}

std::size_t filesIn(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Every prefix of a valid file reads without an error: a key whose line is complete reads
// its value, a key cut short reads a beginning of its value or is missing, and reading
// leaves the file as it was.
TEST(TIniFileBadInput, TruncatedAtEveryByteReadsTheCompleteLines) {
  fwtest::TempDir dir;
  const std::string full = settingsText();
  for (std::size_t n = 0; n <= full.size(); ++n) {
    SCOPED_TRACE("truncated to " + std::to_string(n) + " bytes");
    const std::string prefix = full.substr(0, n);
    const std::string path = dir.write("Convert.cfg", prefix);
    TIniFile ini(path);
    for (const Entry& e : kSettings) {
      const std::string line = std::string(e.key) + "=" + e.value + "\r\n";
      const std::string header = std::string("[") + e.section + "]\r\n";
      const std::size_t headerAt = prefix.find(header);
      const bool whole = headerAt != std::string::npos && prefix.find(line, headerAt) != std::string::npos;
      const std::string got = ini.ReadString(e.section, e.key, "<missing>");
      if (whole) {
        EXPECT_EQ(got, e.value) << e.section << "/" << e.key;
      } else if (got != "<missing>") {
        EXPECT_EQ(std::string(e.value).rfind(got, 0), 0u) << e.section << "/" << e.key << " read " << got;
      }
    }
    EXPECT_EQ(fwtest::readFile(path), prefix);
    EXPECT_EQ(filesIn(dir.path()), 1u);
  }
}

// Malformed contents read what a reader can make of them, without an error.
TEST(TIniFileBadInput, MalformedContentsReadWithoutError) {
  const struct {
    const char* what;
    std::string content;
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"empty file", "", "Options", "0", "<missing>"},
      {"section header without bracket", "[Options\r\n0=a\r\n", "Options", "0", "<missing>"},
      {"key before any section", "0=a\r\n[Options]\r\n0=b\r\n", "Options", "0", "b"},
      {"line without equals", "[Options]\r\nnothing here\r\n0=b\r\n", "Options", "0", "b"},
      {"empty key", "[Options]\r\n=x\r\n0=b\r\n", "Options", "0", "b"},
      {"value of 100000 characters", "[Options]\r\n0=" + std::string(100000, 'v') + "\r\n", "Options", "0",
       std::string(2047, 'v')},
      {"100000 opening brackets", std::string(100000, '[') + "\r\n[Options]\r\n0=b\r\n", "Options", "0", "b"},
      {"line of 1 MB without a line end", "[Options]\r\n0=b\r\n" + std::string(1 << 20, 'z'), "Options", "0",
       "b"},
      {"bytes of every value",
       [] {
         std::string s = "[Options]\r\n0=b\r\n";
         for (int c = 1; c < 256; ++c) s += static_cast<char>(c);
         return s;
       }(),
       "Options", "0", "b"},
      {"lone carriage returns", "[Options]\r0=b\r1=c\r", "Options", "1", "c"},
  };
  fwtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write("Convert.cfg", c.content);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<missing>"), c.expected);
    rtl::TStringList list;
    ini.ReadSections(list);
    ini.ReadSectionValues(c.section, list);
    EXPECT_EQ(ini.ReadInteger(c.section, "no such key", -7), -7);
    EXPECT_EQ(fwtest::readFile(path), c.content);
  }
}

// A folder where the file should be: reads give the defaults, a write is refused with the
// store's message and the folder stays as it was.
TEST(TIniFileBadInput, DirectoryGivenAsTheFile) {
  fwtest::TempDir dir;
  const std::string path = dir.file("Convert.cfg");
  fs::create_directory(path);
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Options", "0", "<missing>"), "<missing>");
  EXPECT_THROW_MSG(ini.WriteString("Options", "0", "a|B"), rtl::EIniFileException,
                   "Unable to write to " + path);
  EXPECT_THROW_MSG(ini.EraseSection("Options"), rtl::EIniFileException, "Unable to write to " + path);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(filesIn(path), 0u);
  EXPECT_EQ(filesIn(dir.path()), 1u);
}

// A file that exists but cannot be read must not be replaced by a write that never saw its
// content: the write is refused and the file keeps its bytes.
TEST(TIniFileBadInput, UnreadableFileIsNotReplacedByAWrite) {
  fwtest::TempDir dir;
  const std::string old = settingsText();
  const std::string path = dir.write("Convert.cfg", old);
  EXPECT_UNPRIVILEGED(dir.path(), [&] {
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Options", "0", "<missing>"), "<missing>");
    EXPECT_THROW_MSG(ini.WriteString("Directory", "Dir", "/elsewhere"), rtl::EIniFileException,
                     "Unable to write to " + path);
    EXPECT_THROW_MSG(ini.EraseSection("Options"), rtl::EIniFileException, "Unable to write to " + path);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(fwtest::readFile(path), old);
    EXPECT_EQ(filesIn(dir.path()), 1u);
  });
}

}  // namespace
