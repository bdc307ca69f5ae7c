/*
 * Checks how a dictionary is saved and loaded by file name: how the backup is named, in which
 * folder a bare name is found, and what stays in the table or on disk when reading or writing
 * fails. The fixture makes two folders in a temporary one, the first posing as the executable's
 * folder and the second entered through CurrentFolder by the tests that need bare names. Messages
 * for the dictionary's error box land in shown, which must stay empty where saving goes well.
 */
#include <unistd.h>

#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/DictionaryStream.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Program.h"
#include "tests/localiser/DictionaryCheck.h"
#include "tests/support/TestSupport.h"

namespace {

using fwtest::Add;
using fwtest::AddColumn;
using fwtest::CheckInvariants;
using fwtest::Snapshot;
using Strings = std::vector<std::string>;

// Runs the test inside a folder of its own, for the names without a folder part.
class CurrentFolder {
 public:
  // The member initialiser runs before the body, so old_ holds the folder from before the change.
  explicit CurrentFolder(const std::filesystem::path& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  // Runs when the test body ends, also after a failed ASSERT, and before the fixture is destroyed,
  // so the process has left the temporary folder by the time dir goes.
  ~CurrentFolder() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

class DictionaryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    rtl::OverrideProgramArguments({});
    // The slash at the end lets tests append a file name directly, as in exe + "both.lgf".
    exe = dir.file("exe") + "/";
    cwd = dir.file("cwd") + "/";
    std::filesystem::create_directories(exe);
    std::filesystem::create_directories(cwd);
    rtl::OverrideExecutableFolder(exe);
    // The lambda holds this, so TearDown must take it out again before the fixture is destroyed.
    SetDictionaryErrorBox([this](const std::string& m) { shown.push_back(m); });
  }
  void TearDown() override {
    SetDictionaryErrorBox(nullptr);
    rtl::ClearProgramOverrides();
  }
  // One language column and one remark column, so a single file shows which loaders keep remarks.
  static void Fill(TItemSession& d, const std::string& word) {
    AddColumn(d, "English");
    AddColumn(d, "Notes", true);
    Add(d, {word, "a note"});
  }
  fwtest::TempDir dir;
  std::string exe, cwd;
  Strings shown;
};

// The tilde goes in after the last dot of the file name, and a name without a dot gets ".~". In
// "/a.b/Dict" the dot belongs to the folder and does not count.
TEST_F(DictionaryFiles, BackupNameFollowsTheExtensionRule) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:/Dict/Convert.lgf", "C:/Dict/Convert.~lgf"},
      {"my.dict.lgf", "my.dict.~lgf"},  // beside the file, in the current folder
      {"Dict", "Dict.~"},
      {"Dict.", "Dict.~"},
      {"/a.b/Dict", "/a.b/Dict.~"},
  };
  for (const auto& [name, backup] : cases) EXPECT_EQ(BackupName(name), backup) << name;
}

// A path whose folder does not exist is tried again by its bare file name beside the executable. A
// name found in the current folder stays bare, with no folder put before it.
TEST_F(DictionaryFiles, ResolveFileNameLooksBesideTheExecutableBeforeTheCurrentFolder) {
  CurrentFolder here(cwd);
  fwtest::writeFile(exe + "both.lgf", "x");
  fwtest::writeFile(cwd + "both.lgf", "x");
  fwtest::writeFile(cwd + "here.lgf", "x");
  dir.write("own/full.lgf", "x");
  const std::pair<std::string, std::string> found[] = {
      {"both.lgf", exe + "both.lgf"},
      {"here.lgf", "here.lgf"},
      {dir.file("own/full.lgf"), dir.file("own/full.lgf")},
      {"/no/such/folder/both.lgf", exe + "both.lgf"},
  };
  for (const auto& [name, path] : found) {
    // ResolveFileName rewrites its argument in place, hence the copy.
    std::string n = name;
    EXPECT_TRUE(ResolveFileName(n)) << name;
    EXPECT_EQ(n, path);
  }
  // A failed search must leave the name as the caller gave it.
  std::string missing = "/no/such/missing.lgf";
  EXPECT_FALSE(ResolveFileName(missing));
  EXPECT_EQ(missing, "/no/such/missing.lgf");
}

TEST_F(DictionaryFiles, SaveAndLoadByNameWithBackups) {
  const std::string name = dir.file("d/dict.lgf");
  std::filesystem::create_directories(dir.path() / "d");
  TItemSession first, second;
  Fill(first, "first");
  Fill(second, "second");
  first.SaveToFile(name);
  EXPECT_FALSE(first.Modified);
  // There was no older file to keep, so the first save makes no backup.
  EXPECT_FALSE(rtl::FileExists(dir.file("d/dict.~lgf")));
  const std::string firstBytes = fwtest::readFile(name);
  // The first of these two saves backs up the bytes of first; the next replaces that backup with
  // the bytes of second, which makes file and backup equal.
  second.SaveToFile(name);
  second.SaveToFile(name);
  EXPECT_EQ(fwtest::readFile(dir.file("d/dict.~lgf")), fwtest::readFile(name));
  first.SaveToFile(name);
  EXPECT_EQ(fwtest::readFile(name), firstBytes);
  EXPECT_NE(fwtest::readFile(dir.file("d/dict.~lgf")), firstBytes);

  TItemSession loaded;
  // Set by hand, so that the false below proves that loading clears the flag.
  loaded.Modified = true;
  ASSERT_TRUE(loaded.LoadFromFile(name));
  EXPECT_FALSE(loaded.Modified);
  EXPECT_EQ(loaded.GetLanguageCount(), 1);  // the remark column stays out
  TItemSession full;
  ASSERT_TRUE(full.LoadFromFileFull(name));
  EXPECT_EQ(Snapshot(full), Snapshot(first));
  TItemSession byName;
  // The single column asked for becomes column 0, although it was column 1 in the file.
  ASSERT_TRUE(byName.LoadFromFileByNames(name, 1, {"Notes"}));
  EXPECT_EQ(fwtest::Words(byName, 0), Strings{"a note"});
  TItemSession byIndex;
  // The index counts the columns as they stand in the file, with remark columns included.
  ASSERT_TRUE(byIndex.LoadFromFileByIndexes(name, 1, {1}));
  EXPECT_EQ(byIndex.GetLanguages()->Language(0)->Name, "Notes");
  EXPECT_TRUE(shown.empty());
}

// A missing file is reported by the return value and not by an exception, for a full path and for
// a bare name.
TEST_F(DictionaryFiles, OpeningAMissingFileChangesNothing) {
  TItemSession d;
  Fill(d, "kept");
  const std::string before = Snapshot(d);
  EXPECT_FALSE(d.LoadFromFile(dir.file("nowhere.lgf")));
  EXPECT_FALSE(d.LoadFromFileFull("nowhere.lgf"));
  EXPECT_EQ(Snapshot(d), before);
}

TEST_F(DictionaryFiles, AFileThatDoesNotReadFailsWithItsResolvedName) {
  CurrentFolder here(cwd);
  TItemSession source;
  Fill(source, "word");
  source.SaveToFileWide(exe + "wide.lgf");
  source.SaveToFile(cwd + "wide.lgf");  // the one in the current folder would read fine
  TItemSession d;
  Fill(d, "old");
  EXPECT_THROW_MSG(d.LoadFromFile("wide.lgf"), ELangException,
                   "Format " + exe +
                       "wide.lgf is not a dictinary format: Stream read error at byte 0: expected an 8-bit "
                       "string, found WString");
  // The table held two columns and an entry before the call; a load that fails in the columns
  // leaves it empty, not as it was.
  EXPECT_EQ(d.GetLanguageCount(), 0);
  EXPECT_EQ(d.EntryCount(), 0);

  // A damaged entry table: the columns were read and stay, the entries go.
  std::string bytes = fwtest::readFile(cwd + "wide.lgf");
  // The two bytes stored before the text are searched for too. The escape \x04 ends at the w
  // because w is no hex digit; a word starting with a to f would be read into the escape.
  const std::size_t words = bytes.find("\x06\x04word");
  // With npos the substr below would keep the whole file, and nothing would be cut off.
  ASSERT_NE(words, std::string::npos);
  fwtest::writeFile(cwd + "cut.lgf", bytes.substr(0, words - 6));
  TItemSession cut;
  EXPECT_THROW_MSG(
      cut.LoadFromFileFull(cwd + "cut.lgf"), ELangException,
      "Format " + cwd +
          "cut.lgf is not a dictinary format: Stream read error at byte 83: unexpected end of stream");
  EXPECT_EQ(cut.GetLanguageCount(), 2);
  EXPECT_EQ(cut.EntryCount(), 0);
  EXPECT_EQ(CheckInvariants(cut), "");
}

TEST_F(DictionaryFiles, ASaveWhoseBackupCannotBeMadeKeepsTheOldFile) {
  CurrentFolder here(cwd);
  TItemSession old, fresh;
  Fill(old, "old");
  Fill(fresh, "new");
  old.SaveToFile("Dict.lgf");
  const std::string before = fwtest::readFile(cwd + "Dict.lgf");
  std::filesystem::create_directories(cwd + "Dict.~lgf");  // the backup's place is taken by a folder
  fresh.Modified = true;
  // Only the start of the message is compared, because the reason that follows it comes from the
  // system.
  try {
    fresh.SaveToFile("Dict.lgf");
    ADD_FAILURE() << "the save went through";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"Dict.~lgf\". ", 0), 0u) << e.what();
  }
  EXPECT_EQ(fwtest::readFile(cwd + "Dict.lgf"), before);
  // Nothing reached the disk, so the dictionary must still count as changed.
  EXPECT_TRUE(fresh.Modified);
}

// An installed program's folder cannot be written: a bare name is saved, and backed up, in
// the current folder, save after save (and so is a text export).
TEST_F(DictionaryFiles, ABareNameIsBackedUpBesideItselfNotBesideTheExecutable) {
  CurrentFolder here(cwd);
  rtl::OverrideExecutableFolder(dir.file("missing-folder") + "/");
  TItemSession d;
  Fill(d, "first");
  d.SaveToFile("bare.lgf");
  const std::string first = fwtest::readFile(cwd + "bare.lgf");
  // The extra row makes the second save differ from the first. After the third save the backup
  // holds the bytes of the second, so it differs from first and equals the current file.
  Add(d, {"second", ""});
  d.SaveToFile("bare.lgf");
  d.SaveToFile("bare.lgf");
  EXPECT_EQ(shown, Strings{});
  EXPECT_NE(fwtest::readFile(cwd + "bare.~lgf"), first);
  EXPECT_EQ(fwtest::readFile(cwd + "bare.~lgf"), fwtest::readFile(cwd + "bare.lgf"));
  d.ExportText("bare.txt");
  // The second export finds bare.txt in place and has to back it up.
  d.ExportText("bare.txt");
  EXPECT_EQ(d.StorageError(), "");
  EXPECT_TRUE(rtl::FileExists(cwd + "bare.~txt"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing-folder")));
}

// Saving does not create missing folders, and the error names the target itself.
TEST_F(DictionaryFiles, ASaveIntoAMissingFolderFails) {
  TItemSession d;
  Fill(d, "x");
  const std::string name = dir.file("no/such/dict.lgf");
  EXPECT_THROW_MSG(d.SaveToFile(name), rtl::EFCreateError,
                   "Cannot create file \"" + name + "\". No such file or directory");
}

}  // namespace
