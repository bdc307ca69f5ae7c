// The dictionary readers and the text import on damaged or hostile input: each failure
// is the platform's error with its message, the dictionary is left a whole table (its
// columns, no half-linked entry), and no file is written or changed.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryStream.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/Streams.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// How a reader treats the pictures section: never reads it, reads it passing its faults
// over, or refuses every fault (the check of our own writer's output).
enum class Pictures { Skipped, PassedOver, Checked };

struct Reader {
  const char* name;
  std::function<void(TItemSession&, streaming::TStream&)> read;
  Pictures pictures;
};

const Reader kReaders[] = {
    {"LoadFromStream", [](TItemSession& d, streaming::TStream& s) { d.LoadFromStream(s); },
     Pictures::Skipped},
    {"LoadFromStreamFull", [](TItemSession& d, streaming::TStream& s) { d.LoadFromStreamFull(s); },
     Pictures::PassedOver},
    {"LoadFromStreamByIndexes",
     [](TItemSession& d, streaming::TStream& s) {
       d.LoadFromStreamByIndexes(s, 2, {1, 0});
     },
     Pictures::Skipped},
    {"LoadFromStreamByNames",
     [](TItemSession& d, streaming::TStream& s) { d.LoadFromStreamByNames(s, 1, {"German"}); },
     Pictures::Skipped},
    {"LoadFromStreamChecked", [](TItemSession& d, streaming::TStream& s) { d.LoadFromStreamChecked(s); },
     Pictures::Checked},
};

class DictionaryBadInput : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    rtl::OverrideExecutableFolder(dir.file(""));
    SetDictionaryErrorBox([this](const std::string& m) { shown.push_back(m); });
  }
  void TearDown() override {
    SetDictionaryErrorBox(nullptr);
    rtl::ClearProgramOverrides();
  }
  // English and German with two entries, as a stream.
  static std::string Example() {
    TItemSession d;
    auto en = fwtest::MakeLanguage("English");
    auto de = fwtest::MakeLanguage("German", "Deutsch");
    d.AddLanguage(en);
    d.AddLanguage(de);
    fwtest::Add(d, {"Open", "Offnen"});
    fwtest::Add(d, {"Save", "Speichern"});
    streaming::TMemoryStream s;
    d.SaveToStream(s);
    return s.Bytes();
  }
  std::size_t FilesInDir() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
  }
  fwtest::TempDir dir;
  Strings shown;
};

// Every reader fails on every cut before its last section with the stream's read error at
// the cut, keeps no entry and leaves a whole table; the pictures section is read by the
// full reader only, which still fails on a cut before its list begins (keeping the table).
// A stream cut anywhere, the pictures section included, is refused by every reader: the
// section ends the stream, so a cut there is no whole dictionary either.
// A stream cut anywhere before the pictures section fails every reader, and leaves no
// entry. Within that section the readers that skip it or pass its faults over give the whole
// table (the full reader needs the section's beginning); the check refuses every cut.
TEST_F(DictionaryBadInput, StreamTruncatedAtEveryByte) {
  const std::string full = Example();
  const std::size_t pictures = full.rfind(std::string("\x01\x06\x01Y", 4));
  ASSERT_NE(pictures, std::string::npos);
  for (const Reader& reader : kReaders) {
    for (std::size_t n = 0; n < full.size(); ++n) {
      SCOPED_TRACE(std::string(reader.name) + " on " + std::to_string(n) + " bytes");
      TItemSession d;
      streaming::TMemoryStream s(full.substr(0, n));
      const bool whole = (reader.pictures == Pictures::Skipped && n >= pictures) ||
                         (reader.pictures == Pictures::PassedOver && n > pictures);
      if (whole) {
        reader.read(d, s);
        EXPECT_EQ(d.EntryCount(), 2);
        EXPECT_EQ(fwtest::CheckInvariants(d), "");
        continue;
      }
      const std::string end = "Stream read error at byte " + std::to_string(n) + ": unexpected end of stream";
      try {
        reader.read(d, s);
        ADD_FAILURE() << "read without an error";
      } catch (const rtl::EReadError& e) {
        // Inside a picture record the error names the column it belongs to.
        const std::string message = e.what();
        if (n <= pictures + 3)
          EXPECT_EQ(message, end);
        else  // at the cut, or at a length that runs past it
          EXPECT_TRUE((message.rfind("Picture of column ", 0) == 0 && message.size() > end.size() &&
                       message.compare(message.size() - end.size(), end.size(), end) == 0) ||
                      message == end ||
                      (message.find(": Stream read error at byte ") != std::string::npos &&
                       message.find("runs past the end of the stream") != std::string::npos))
              << message;
      }
      EXPECT_EQ(d.EntryCount(), 0);
      EXPECT_EQ(fwtest::CheckInvariants(d), "");
    }
    TItemSession d;
    streaming::TMemoryStream s(full);
    reader.read(d, s);
    EXPECT_EQ(d.EntryCount(), 2) << reader.name;
  }
}

FW_GCC12_BUG105329_BEGIN
TEST_F(DictionaryBadInput, WrongTagsHugeLengthsAndOversizedTables) {
  const std::string ok = Example();
  const std::string magic = ok.substr(0, 10);
  std::string manyRows = magic + "\x01";
  for (int c = 0; c < 600; ++c) {
    const std::string name = "C" + std::to_string(c);
    manyRows += std::string("\x06") + static_cast<char>(name.size()) + name +
                std::string("\x06\x00\x06\x00\x02\x00\x09\x08\x02\x00\x08", 11);
  }
  manyRows += std::string("\x00\x01", 2);
  for (int e = 0; e < 200; ++e) manyRows += std::string("\x01\x00", 2);
  const struct {
    const char* what;
    std::string stream;
    const char* errorClass;
    std::string message;
    bool selectiveToo = true;  // the selective readers keep few columns and never build a large table
  } cases[] = {
      {"empty stream", "", "EReadError", "Stream read error at byte 0: unexpected end of stream"},
      {"other magic", "\x06\x08LRstreaX" + ok.substr(10), "ELangException",
       "Format  is not a dictinary format"},
      {"wide magic", std::string("\x12\x08\x00\x00\x00L\0R\0s\0t\0r\0e\0a\0m\0", 21), "EReadError",
       "Stream read error at byte 0: expected an 8-bit string, found WString"},
      {"integer where a list begins", magic + "\x02\x01", "EReadError",
       "Stream read error at byte 10: expected List, found Int8"},
      {"unknown tag", magic + "\x01\x16", "EReadError",
       "Stream read error at byte 11: unknown value tag 0x16"},
      {"column name of 4 GB", magic + "\x01\x0C\xFF\xFF\xFF\xFF", "EReadError",
       "Stream read error at byte 11: length 4294967295 runs past the end of the stream"},
      // Rows of 600 positions beyond the 401 bytes left plus 65536: row 109 is refused.
      {"600 columns and 200 rows in 9 kB", manyRows, "EReadError",
       "Stream read error at byte " + std::to_string(manyRows.size() - std::size_t{2} * (200 - 109)) +
           ": the entry table needs more positions than the stream can hold",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Reader& reader : kReaders) {
      if (!c.selectiveToo && !std::string(reader.name).starts_with("LoadFromStream")) continue;
      if (!c.selectiveToo && std::string(reader.name).find("By") != std::string::npos) continue;
      SCOPED_TRACE(reader.name);
      TItemSession d;
      streaming::TMemoryStream s(c.stream);
      try {
        reader.read(d, s);
        ADD_FAILURE() << "no error";
      } catch (const ELangException& e) {
        EXPECT_EQ(std::string(c.errorClass), "ELangException");
        EXPECT_EQ(e.what(), c.message);
      } catch (const rtl::EReadError& e) {
        EXPECT_EQ(std::string(c.errorClass), "EReadError");
        EXPECT_EQ(e.what(), c.message);
      }
      EXPECT_EQ(d.EntryCount(), 0);
      EXPECT_EQ(fwtest::CheckInvariants(d), "");
    }
  }
}
FW_GCC12_BUG105329_END

// A picture record nested without end costs the full reader only the pictures; the check refuses it.
TEST_F(DictionaryBadInput, DeepNestingInThePicturesSection) {
  const std::string ok = Example();
  const std::size_t pictures = ok.rfind(std::string("\x01\x06\x01Y", 4));
  const std::string deep = ok.substr(0, pictures) + std::string("\x01\x06\x01YTPF0\x06TImage\x00\x01P", 17) +
                           std::string(100000, '\x01');
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    TItemSession d;
    streaming::TMemoryStream s(deep);
    if (reader.pictures != Pictures::Checked) {
      reader.read(d, s);
      EXPECT_EQ(d.EntryCount(), 2);
      EXPECT_EQ(fwtest::CheckInvariants(d), "");
      continue;
    }
    EXPECT_THROW_MSG(reader.read(d, s), rtl::EReadError,
                     "Picture of column 0: Stream read error at byte " + std::to_string(pictures + 17 + 502) +
                         ": values nested deeper than 500 levels");
    EXPECT_EQ(d.EntryCount(), 0);
  }
}

// Files: empty, a folder, unreadable. Loading by name fails with the by-name message or
// finds nothing; the import shows the open error; neither writes or changes a file.
TEST_F(DictionaryBadInput, EmptyFolderAndUnreadableFiles) {
  const std::string empty = dir.write("Empty.lgf", "");
  const std::string folder = dir.file("Folder.lgf");
  fs::create_directory(folder);
  TItemSession d;
  EXPECT_THROW_MSG(d.LoadFromFile(empty), ELangException,
                   "Format " + empty +
                       " is not a dictinary format: Stream read error at byte 0: unexpected end of stream");
  EXPECT_FALSE(d.LoadFromFileFull(folder));  // no dictionary file of that name
  d.ImportText(folder);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Cannot open file \"" + folder + "\". Is a directory");
  EXPECT_EQ(d.StorageError(), shown[0]);
  d.ImportText(empty);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(d.StorageError(), "");
  EXPECT_EQ(d.EntryCount(), 0);
  EXPECT_EQ(fwtest::readFile(empty), "");
  EXPECT_EQ(FilesInDir(), 2u);  // nothing written beside them, no backup
  EXPECT_UNPRIVILEGED(dir.path(), [&] {
    const std::string locked = dir.write("Locked.lgf", Example());
    ASSERT_EQ(::chmod(locked.c_str(), 0200), 0);
    EXPECT_THROW_MSG(d.LoadFromFile(locked), ELangException,
                     "Format " + locked + " is not a dictinary format: Cannot open file \"" + locked +
                         "\". Permission denied");
    d.ImportText(locked);
    EXPECT_EQ(shown.back(), "Cannot open file \"" + locked + "\". Permission denied");
    EXPECT_EQ(FilesInDir(), 3u);
  });
}

// A text file whose every line names a new column and whose every block is an entry asks
// for columns times entries far beyond its size; the import refuses it and adds nothing.
TEST_F(DictionaryBadInput, ImportOfATableLargerThanItsFileAllows) {
  std::string text;
  // 5000 columns times 5000 entries from 120 kB: 25 million cells, more than any
  // dictionary whose export could be that file.
  for (int c = 0; c < 5000; ++c) text += "-C" + std::to_string(c) + ":>x\r\n";
  text += "\r\n";
  for (int e = 0; e < 5000; ++e) text += "-C0:>w" + std::to_string(e) + "\r\n\r\n";
  const std::string path = dir.write("Wide.txt", text);
  TItemSession d;
  fwtest::AddColumn(d, "English");
  const std::string before = fwtest::Snapshot(d);
  d.ImportText(path);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "The text file \"" + path + "\" holds more columns and entries than its size allows");
  EXPECT_EQ(fwtest::Snapshot(d), before);  // refused before a column was added
  EXPECT_EQ(fwtest::CheckInvariants(d), "");
  EXPECT_EQ(fwtest::readFile(path), text);
}

// The limit weighs what the file asks for against what the table already holds: a new
// language brought by a small file gives every entry of a large dictionary a place in its
// column, which the file's own size does not pay for.
FW_GCC12_BUG105329_BEGIN
TEST_F(DictionaryBadInput, ASmallFileMayAddAColumnToALargeDictionary) {
  TItemSession d;
  fwtest::AddColumn(d, "English");
  std::vector<std::vector<std::string>> rows;
  for (int e = 0; e < 70000; ++e) rows.push_back({"w" + std::to_string(e)});
  d.AddEntries(rows);
  const std::string path = dir.write("French.txt", "-English:>Open\r\n-French:>Ouvrir\r\n\r\n");
  d.ImportText(path);
  EXPECT_EQ(shown, Strings{});
  ASSERT_EQ(d.GetLanguageCount(), 2);
  EXPECT_EQ(d.GetLanguages()->Language(1)->Tag, "-French:");
  EXPECT_EQ(fwtest::EntryTexts(d, *d.GetEntry(0)), (Strings{"w0", ""}));
  ASSERT_NE(d.GetEntry(70000), nullptr);
  EXPECT_EQ(fwtest::EntryTexts(d, *d.GetEntry(70000)), (Strings{"Open", "Ouvrir"}));
  EXPECT_EQ(d.FindEntry("Ouvrir", *d.GetLanguages()->Language(1)), d.GetEntry(70000));
}
FW_GCC12_BUG105329_END

// A sparse dictionary, hundreds of columns with one entry each, is a dense table in memory
// (entries times columns) from a small export: its own export must still import.
FW_GCC12_BUG105329_BEGIN
TEST_F(DictionaryBadInput, TheExportOfASparseDictionaryImports) {
  TItemSession d;
  for (int c = 0; c < 400; ++c) fwtest::AddColumn(d, "L" + std::to_string(c));
  std::vector<std::vector<std::string>> rows;
  for (int e = 0; e < 400; ++e) {
    rows.emplace_back(400);
    rows.back()[static_cast<std::size_t>(e)] = "t";
  }
  d.AddEntries(rows);
  const std::string path = dir.file("Sparse.txt");
  d.ExportText(path);
  ASSERT_EQ(shown, Strings{});
  TItemSession back;
  back.ImportText(path);
  EXPECT_EQ(shown, Strings{});
  EXPECT_EQ(back.GetLanguageCount(), 400);
  EXPECT_EQ(back.EntryCount(), 400);
  EXPECT_EQ(fwtest::CheckInvariants(back), "");
}
FW_GCC12_BUG105329_END

}  // namespace
