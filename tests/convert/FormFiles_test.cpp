/*
 * Exercises the conversion of form files on disk, mostly by writing a small form into a temporary
 * folder, running the default rules over it and comparing the bytes left behind. ConvertFormFile
 * does the whole job at once, while PrepareForm, reached through PreviewFormFile or a hand-built
 * TFormJob, covers dry runs, checks and the first stage of a batch. The tests pin down what a
 * conversion must keep besides the text: the old bytes under the backup name, the file's mode and
 * owner, and links. A parameterised suite covers failures, where the form and an older backup must
 * stay as they were. The forms are written as text and compiled by Binary, so expected results can
 * be read in the source.
 */
#include "convert/FormFiles.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>

#include "convert/ConvertEngine.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/ObjectText.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The form is in the exact layout that ResourceToText gives, CRLF line ends included, because
// PreviewWritesNothing compares the text of its binary with this string byte for byte. A rule has
// something to remove both in the root and in a nested object.
const char* const kText =
    "object Form1: TForm1\r\n"
    "  Left = 10\r\n"
    "  Font.Charset = DEFAULT_CHARSET\r\n"
    "  OldCreateOrder = False\r\n"
    "  object Button1: TButton\r\n"
    "    Flat = True\r\n"
    "    Caption = 'Go'\r\n"
    "  end\r\n"
    "end\r\n";

// What the default rules leave of kText: Font.Charset, OldCreateOrder and the button's Flat are
// gone, and the remaining lines keep their order and indentation.
const char* const kConverted =
    "object Form1: TForm1\r\n"
    "  Left = 10\r\n"
    "  object Button1: TButton\r\n"
    "    Caption = 'Go'\r\n"
    "  end\r\n"
    "end\r\n";

// Compiles a text form to the binary kind. The tests also use its result as the expected bytes of
// a backup, so it has to give the same output for the same text.
std::string Binary(const char* text) {
  return streaming::TextToResource(text);
}
// Decodes a binary form on disk, so that a mismatch shows up as readable text. It suits binary
// forms; a converted text form is compared through readFile directly.
std::string TextOf(const std::string& path) {
  return streaming::ResourceToText(fwtest::readFile(path));
}

// What a dry run of the pipeline makes of a file.
FormPreview PreviewFormFile(const std::string& file, const TCharactersList& rules, bool backup) {
  // The job holds a pointer to the caller's rules, not a copy, so the list has to outlive the
  // PrepareForm call.
  TFormJob job;
  job.rules = &rules;
  job.backup = backup;
  job.write = false;
  // The line lists have to be asked for: the preview's before and after are taken from them.
  job.keepLines = true;
  const auto prepared = PrepareForm(EntriesOf({file}).front(), job);
  return {prepared->before, prepared->after, prepared->changed, prepared->beforeText, prepared->afterText};
}

// Builds a new list for each call, so a test may untick or edit its rules without touching another
// test.
TCharactersList Defaults() {
  TCharactersList rules;
  AppendDefaultRules(rules);
  return rules;
}

// The table fixes two ways of naming. An ordinary extension gets a tilde in front and loses its
// last character, so "form" becomes "~for" and "x" becomes just "~"; dfm in any letter case gives
// a lower-case "~df". With no extension, an empty one or one that starts with a tilde, the last
// three characters of the name give way to "~df": "abcd" becomes "a~df" and "Main." becomes
// "Ma~df". The cut stops at the folder separator, so "/f/abc" becomes "/f/~df" and the two-letter
// "ab" becomes "~df".
TEST(FormFiles, BackupNames) {
  struct Case {
    const char* file;
    const char* backup;
  } cases[] = {
      {"/f/Main.dfm", "/f/Main.~df"},
      {"Main.DFM", "Main.~df"},
      {"/f/abcd", "/f/a~df"},
      {"/f/abc", "/f/~df"},
      {"ab", "~df"},
      {"/f/dir.x/Unit", "/f/dir.x/U~df"},
      // Another extension has a backup name of its own.
      {"/f/Main.lfm", "/f/Main.~lf"},
      {"Main.LFM", "Main.~LF"},
      {"Form1.txt", "Form1.~tx"},
      {"a.b.form", "a.b.~for"},
      {"Main.x", "Main.~"},
      {"Main.~lf", "Main.~df"},
      {"Main.", "Ma~df"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupFileName(c.file), c.backup) << c.file;
}

// BackupNameClashes answers with one string per input, in input order, and an empty string means
// the form has no clash. Both forms of a pair get the same message, so either one alone explains
// the refusal.
TEST(FormFiles, FormsWhoseBackupsWouldMeetAreNamed) {
  fwtest::TempDir t;
  const std::string dir = t.path().string() + "/";
  const std::vector<std::string> apart = {dir + "Main.dfm", dir + "Main.lfm", dir + "Other.dfm"};
  // Main.dfm and Main.lfm differ only in extension, yet their backups are Main.~df and Main.~lf,
  // so they can be converted in one run.
  EXPECT_EQ(BackupNameClashes(apart), std::vector<std::string>(3));
  // One backup name for two forms: both are named; a third stays.
  const std::vector<std::string> files = {dir + "Main.dfm", dir + "Main.lfm", dir + "Main.DFM",
                                          dir + "./Main.lfx"};
  // Entries 0 and 2 meet although one extension is in capitals, and entries 1 and 3 meet although
  // one path goes through "./": paths are compared by the place they name, not by spelling. The
  // message quotes the backup path as the later form of the pair spells it.
  const std::vector<std::string> why = BackupNameClashes(files);
  ASSERT_EQ(why.size(), 4u);
  EXPECT_EQ(why[0], "refused: " + dir + "Main.dfm and " + dir +
                        "Main.DFM would keep their backups in one file, " + dir + "Main.~df");
  EXPECT_EQ(why[2], why[0]);
  EXPECT_EQ(why[1], "refused: " + dir + "Main.lfm and " + dir +
                        "./Main.lfx would keep their backups in one file, " + dir + "./Main.~lf");
  EXPECT_EQ(why[3], why[1]);
  // A backup that is another form of the run.
  const std::vector<std::string> onForm = BackupNameClashes({dir + "Main.lfm", dir + "Main.~lf"});
  EXPECT_EQ(onForm[0], "refused: the backup of " + dir + "Main.lfm would be " + dir +
                           "Main.~lf, a form of the same run");
  EXPECT_EQ(onForm[1], onForm[0]);
}

TEST(FormFiles, ConvertRewritesTheFileAndKeepsABackupOfTheOldOne) {
  fwtest::TempDir t;
  const std::string file = t.write("Main.dfm", Binary(kText));
  TCharactersList rules = Defaults();
  // The return value tells whether the rules changed the form, not whether the file was written;
  // NoRuleTickedStillRewritesAndReturnsFalse shows the two apart.
  EXPECT_TRUE(ConvertFormFile(file, rules, true));
  EXPECT_EQ(TextOf(file), kConverted);
  EXPECT_EQ(fwtest::readFile(t.file("Main.~df")), Binary(kText));
}

// A data module without components whose last property a default rule deletes: the root's
// "end" ends that property's value, in a binary form and in a text form alike.
TEST(FormFiles, DataModuleLosesItsLastPropertyInBothKinds) {
  const char* const module =
      "object DataModule1: TDataModule1\r\n  Height = 150\r\n  Width = 215\r\n  OldCreateOrder = False\r\n"
      "end\r\n";
  const char* const converted =
      "object DataModule1: TDataModule1\r\n  Height = 150\r\n  Width = 215\r\nend\r\n";
  fwtest::TempDir t;
  const std::string binary = t.write("Binary.dfm", Binary(module));
  // Written as plain text, without Binary. The conversion keeps a file's kind, so this one is read
  // back as text below while the other has to be decoded first.
  const std::string text = t.write("Text.dfm", module);
  TCharactersList rules = Defaults();
  EXPECT_TRUE(ConvertFormFile(binary, rules, true));
  EXPECT_TRUE(ConvertFormFile(text, rules, true));
  EXPECT_EQ(TextOf(binary), converted);
  EXPECT_EQ(fwtest::readFile(text), converted);
  EXPECT_EQ(fwtest::readFile(t.file("Binary.~df")), Binary(module));
  EXPECT_EQ(fwtest::readFile(t.file("Text.~df")), module);
}

// Names up to the longest a folder entry may have, with their backups as long.
TEST(FormFiles, NamesUpToTheLongestTheFileSystemTakes) {
  // The length counts the extension: 255 gives a stem of 251 letters plus ".dfm", and ".~df" is
  // just as long. At 255, the usual limit for one name, a temporary name made by adding a suffix
  // to the form's own name would no longer fit, so the conversion must not depend on one.
  for (const size_t length : {240u, 245u, 250u, 255u}) {
    SCOPED_TRACE(length);
    fwtest::TempDir t;
    const std::string stem(length - 4, 'F');
    const std::string file = t.write(stem + ".dfm", Binary(kText));
    TCharactersList rules = Defaults();
    EXPECT_TRUE(ConvertFormFile(file, rules, true));
    EXPECT_EQ(TextOf(file), kConverted);
    EXPECT_EQ(fwtest::readFile(t.file(stem + ".~df")), Binary(kText));
  }
}

TEST(FormFiles, NoRuleTickedStillRewritesAndReturnsFalse) {
  fwtest::TempDir t;
  const std::string file = t.write("Main.dfm", Binary(kText));
  TCharactersList rules = Defaults();
  for (int i = 0; i < rules.Count(); ++i) rules.Items(i)->Checked = false;
  // Moving the time stamp back an hour makes the later comparison independent of how coarse the
  // file system's clock is.
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Read back rather than computed, since the file system may round the time it was given.
  const auto before = fs::last_write_time(file);
  EXPECT_FALSE(ConvertFormFile(file, rules, false));
  // With no rule applied, decoding and encoding the form must give back the same bytes. The newer
  // time stamp checked next is then the sole sign that the file was written.
  EXPECT_EQ(fwtest::readFile(file), Binary(kText));
  EXPECT_GT(fs::last_write_time(file), before);
  EXPECT_FALSE(fs::exists(t.file("Main.~df")));
}

TEST(FormFiles, ModeIsKeptAndALinkIsFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links and group bits: POSIX's";
#else
  fwtest::TempDir t;
  const std::string real = t.write("real/Main.dfm", Binary(kText));
  // Mode 0640 differs from the 0644 a new file commonly gets, so a replacement file that failed to
  // take over the old mode would show.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, t.path() / "Link.dfm");
  TCharactersList rules = Defaults();
  EXPECT_TRUE(ConvertFormFile(t.file("Link.dfm"), rules, true));
  // Replacing the name that was passed in would turn the link into a regular file and leave the
  // real form unconverted. The target has to be resolved first and replaced in its own folder.
  EXPECT_TRUE(fs::is_symlink(t.path() / "Link.dfm"));
  EXPECT_EQ(TextOf(real), kConverted);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The backup is named after the path the caller gave, so it lies beside the link and not beside
  // the real file.
  EXPECT_EQ(fwtest::readFile(t.file("Link.~df")), Binary(kText));
#endif
}

TEST(FormFiles, OwnerAndGroupAreKept) {
#ifdef _WIN32
  GTEST_SKIP() << "owners and groups: POSIX's";
#else
  // Only root can give a file to someone else; for anyone else the rewritten file is theirs
  // anyway.
  if (!fwtest::runningAsRoot()) GTEST_SKIP() << "needs root to hand a file to another owner";
  fwtest::TempDir t;
  const std::string file = t.write("Main.dfm", Binary(kText));
  // Numeric ids need no such account on the machine, and two different values would expose an
  // owner and group that were swapped.
  ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  TCharactersList rules = Defaults();
  EXPECT_TRUE(ConvertFormFile(file, rules, true));
  EXPECT_EQ(TextOf(file), kConverted);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
#endif
}

// Each case: a file that must fail with this error and be left exactly as it was.
struct FailCase {
  const char* name;
  const char* fileName;
  std::string content;
  // Runs after the form and any older backup have been written, so it can change the mode of
  // either or add links to them. Null means that the case needs no further setup.
  std::function<void(const fwtest::TempDir&)> prepare;
  bool backup;
  bool (*isExpectedClass)(const std::exception&);
  std::string message;  // "%s" stands for the folder
  bool oldBackup;       // an older backup is there before, and must stay as it was
};

// Matches by dynamic_cast, so an exception derived from E passes too. Each instantiation is a
// plain function whose address fits FailCase::isExpectedClass.
template <class E>
bool Is(const std::exception& e) {
  return dynamic_cast<const E*>(&e) != nullptr;
}

// GoogleTest finds this through the namespace of FailCase and uses it to print the parameter,
// which would otherwise appear as a dump of its raw bytes.
void PrintTo(const FailCase& c, std::ostream* os) {
  *os << c.name;
}

class FormFilesFail : public ::testing::TestWithParam<FailCase> {};

TEST_P(FormFilesFail, RaisesAndLeavesTheFile) {
  const FailCase& c = GetParam();
  fwtest::TempDir t;
  const std::string file = t.write(c.fileName, c.content);
  const std::string backup = BackupFileName(file);
  // The older backup has to exist before prepare runs, because one case takes away its write
  // permission.
  if (c.oldBackup) fwtest::writeFile(backup, "previous backup");
  if (c.prepare) c.prepare(t);
  TCharactersList rules = Defaults();
  std::string message = c.message;
  // The temporary folder is known only at run time, so its path, ending in a separator, is put
  // into the expected message here. Just the first "%s" is replaced, which is enough for the
  // messages in the table.
  if (const size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, t.file(""));
  try {
    ConvertFormFile(file, rules, c.backup);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& e) {
    EXPECT_EQ(e.what(), message);
    EXPECT_TRUE(c.isExpectedClass(e)) << typeid(e).name();
  }
  EXPECT_EQ(fwtest::readFile(file), c.content);
  // An older backup must keep its content, and where there was none, no regular file may have
  // appeared. The second check is skipped when the form bears its own backup name, since that file
  // is there by design. A directory at the backup name passes, as it is not a regular file.
  if (c.oldBackup) {
    EXPECT_EQ(fwtest::readFile(backup), "previous backup");
  } else if (backup != file && !fs::is_symlink(backup)) {
    EXPECT_FALSE(fs::is_regular_file(backup));
  }
  // A dry run, a check (forms the rules leave alone are no write) and a real run of the
  // batch are one pipeline: each fails the same way, and leaves the file.
  const struct {
    const char* mode;
    bool write;
    bool rewriteUnchanged;
  } modes[] = {{"dry run", false, true}, {"check", false, false}, {"real run", true, false}};
  // The three modes run one after another on the same file with no new setup, which works because
  // a failed attempt leaves everything in place.
  for (const auto& m : modes) {
    SCOPED_TRACE(m.mode);
    TFormJob job;
    job.rules = &rules;
    job.backup = c.backup;
    job.write = m.write;
    job.rewriteUnchanged = m.rewriteUnchanged;
    job.keepLines = !m.write;
    try {
      // The result is dropped: the error has to come out of PrepareForm itself, even in the mode
      // that writes.
      PrepareForm(EntriesOf({file}).front(), job);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), message);
      EXPECT_TRUE(c.isExpectedClass(e)) << typeid(e).name();
    }
    EXPECT_EQ(fwtest::readFile(file), c.content);
    if (c.oldBackup) {
      EXPECT_EQ(fwtest::readFile(backup), "previous backup");
    }
  }
}

// Takes the write bits from owner, group and others but leaves the form readable, so the refusal
// concerns writing and not opening.
void ReadOnly(const fwtest::TempDir& dir) {
  fs::permissions(dir.file("Main.dfm"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormFilesFail,
    ::testing::Values(
        FailCase{"NotAForm", "Main.dfm", "just some text\r\n", nullptr, true, Is<rtl::EReadError>,
                 "Stream read error at byte 0: not a form file of either kind (a binary form begins with the "
                 "resource header FF 0A 00, a text form with 'object', 'inherited' or 'inline')",
                 true},
        FailCase{"TextFormThatDoesNotRead", "Main.dfm",
                 "object Form1: TForm1\n  Flat = True\n  Left =\nend\n", nullptr, true, Is<rtl::EReadError>,
                 "Line 4: expected a value, found 'end'", true},
        FailCase{"ReadOnlyTextForm", "Main.dfm", kText, ReadOnly, true, Is<rtl::EFCreateError>,
                 "Cannot create file \"%sMain.dfm\". Permission denied", true},
        FailCase{"ReadOnlyFile", "Main.dfm", Binary(kText), ReadOnly, true, Is<rtl::EFCreateError>,
                 "Cannot create file \"%sMain.dfm\". Permission denied", true},
        FailCase{"BackupCannotBeWritten", "Main.dfm", Binary(kText),
                 [](const fwtest::TempDir& dir) { fs::create_directory(dir.path() / "Main.~df"); }, true,
                 Is<rtl::EFCreateError>, "Cannot create file \"%sMain.~df\". Is a directory", false},
        FailCase{"BackupWouldBeTheFileItself", "Main.~df", Binary(kText), nullptr, true,
                 Is<rtl::EFCreateError>,
                 "Cannot create file \"%sMain.~df\". The backup would be the file itself", false},
        FailCase{"FormWithTwoNames", "Main.dfm", Binary(kText),
                 [](const fwtest::TempDir& dir) {
                   // The second name raises the link count to 2. Replacing Main.dfm would leave
                   // Other.dfm with the old form, so the conversion refuses. The older backup is a
                   // separate file and does not count.
                   fs::create_hard_link(dir.file("Main.dfm"), dir.file("Other.dfm"));
                 },
                 true, Is<rtl::EFCreateError>,
                 "Cannot create file \"%sMain.dfm\". It has 2 hard links; converting it would break them",
                 true},
        FailCase{"BackupIsAReadOnlyFile", "Main.dfm", Binary(kText),
                 [](const fwtest::TempDir& dir) { ::chmod(dir.file("Main.~df").c_str(), 0444); }, true,
                 Is<rtl::EFCreateError>, "Cannot create file \"%sMain.~df\". Permission denied", true}),

    [](const ::testing::TestParamInfo<FailCase>& p) { return std::string(p.param.name); });

// What may stand at the backup name: it is replaced by a regular file holding the old
// form, and whatever a link there points to stays as it was.
TEST(FormFiles, TheBackupNameIsReplacedNeverFollowed) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links at the backup name: POSIX's";
#else
  const struct {
    const char* name;
    std::function<void(const fwtest::TempDir&)> prepare;
  } cases[] = {
      {"a link to a file the user may not read",
       [](const fwtest::TempDir& d) { fs::create_symlink(d.file("outside/root-only"), d.file("Main.~df")); }},
      {"a dangling link",
       [](const fwtest::TempDir& d) { fs::create_symlink(d.file("outside/new"), d.file("Main.~df")); }},
      {"a link to the form",
       [](const fwtest::TempDir& d) { fs::create_symlink("Main.dfm", d.file("Main.~df")); }},
      {"the backup of a run stopped before the form was replaced",
       [](const fwtest::TempDir& d) { fs::create_hard_link(d.file("Main.dfm"), d.file("Main.~df")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::TempDir t;
    const std::string file = t.write("Main.dfm", Binary(kText));
    ::chmod(file.c_str(), 0666);
    const std::string outside = t.write("outside/root-only", "secret");
    ::chmod(outside.c_str(), 0600);
    // Runs once the form and the outside file exist, as a hard link needs its target. The relative
    // link to Main.dfm is resolved from the folder that holds the link.
    c.prepare(t);
    // The inode has to be noted before the conversion, since afterwards the form's name belongs to
    // a new file.
    struct stat old {};
    ASSERT_EQ(::stat(file.c_str(), &old), 0);
    TCharactersList rules = Defaults();
    EXPECT_TRUE(ConvertFormFile(file, rules, true));
    EXPECT_EQ(TextOf(file), kConverted);
    struct stat backup {};
    // lstat looks at the name itself. With stat, a link left in place would pass as the regular
    // file it points to.
    ASSERT_EQ(::lstat(t.file("Main.~df").c_str(), &backup), 0);
    EXPECT_TRUE(S_ISREG(backup.st_mode));
    EXPECT_EQ(fwtest::readFile(t.file("Main.~df")), Binary(kText));
    // The backup is the old file itself under its new name: nothing was copied.
    EXPECT_EQ(backup.st_ino, old.st_ino);
    // In the last case the form starts with two names for one inode. Afterwards the form's name
    // holds a new file, so the backup is the one name left for the old data.
    EXPECT_EQ(backup.st_nlink, 1u);
    EXPECT_EQ(fwtest::readFile(outside), "secret");
    struct stat st {};
    ASSERT_EQ(::stat(outside.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(t.file("outside/new")));
  }
#endif
}

// A hard link at the form's own backup name is what an interrupted run leaves behind and is
// tolerated, but a further name is not. With Main.dfm, Main.~df and Other.dfm the count is 3, and
// the refusal reports that full count, the tolerated link included.
TEST(FormFiles, OnlyItsOwnBackupNameIsNoOtherNameOfAForm) {
  fwtest::TempDir t;
  const std::string file = t.write("Main.dfm", Binary(kText));
  fs::create_hard_link(file, t.file("Main.~df"));
  fs::create_hard_link(file, t.file("Other.dfm"));
  TCharactersList rules = Defaults();
  // The refusal does not depend on whether a backup was asked for, because replacing the form
  // would part it from Other.dfm either way.
  for (const bool backup : {true, false})
    EXPECT_THROW_MSG(
        ConvertFormFile(file, rules, backup), rtl::EFCreateError,
        "Cannot create file \"" + file + "\". It has 3 hard links; converting it would break them");
  EXPECT_THROW_MSG(
      PreviewFormFile(file, rules, false), rtl::EFCreateError,
      "Cannot create file \"" + file + "\". It has 3 hard links; converting it would break them");
  EXPECT_EQ(fwtest::readFile(t.file("Other.dfm")), Binary(kText));
  fs::remove(t.file("Other.dfm"));
  // Two names remain, the form and its backup name, so the conversion goes ahead. The backup still
  // holding the old bytes shows that the form was replaced by a new file: writing into the
  // existing one would have changed both names at once.
  EXPECT_TRUE(ConvertFormFile(file, rules, false));
  EXPECT_EQ(fwtest::readFile(t.file("Main.~df")), Binary(kText));
}

TEST(FormFiles, AFormReachedThroughALinkAtItsOwnBackupNameIsNotItsOwnBackup) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links: POSIX's";
#else
  fwtest::TempDir t;
  const std::string real = t.write("Main.~df", Binary(kText));
  fs::create_symlink("Main.~df", t.file("Main.dfm"));
  TCharactersList rules = Defaults();
  // The backup name derived from the link, Main.~df, is the very file the link leads to. Comparing
  // the given path with the backup name would miss this, so the comparison has to use the resolved
  // path, which the message also reports.
  EXPECT_THROW_MSG(ConvertFormFile(t.file("Main.dfm"), rules, true), rtl::EFCreateError,
                   "Cannot create file \"" + real + "\". The backup would be the file itself");
  EXPECT_EQ(fwtest::readFile(real), Binary(kText));
#endif
}

TEST(FormFiles, NamesThatAreNoReadableFile) {
#ifdef _WIN32
  GTEST_SKIP() << "named pipes and devices in folders: POSIX's";
#else
  fwtest::TempDir t;
  fs::create_directory(t.path() / "sub");
  TCharactersList rules = Defaults();
  EXPECT_THROW_MSG(ConvertFormFile(t.file("sub"), rules, true), rtl::EFOpenError,
                   "Cannot open file \"" + t.file("sub") + "\". Is a directory");
  EXPECT_THROW_MSG(ConvertFormFile(t.file("none.dfm"), rules, true), rtl::EFOpenError,
                   "Cannot open file \"" + t.file("none.dfm") + "\". No such file or directory");
  EXPECT_FALSE(fs::exists(t.path() / "s~df"));
  // A pipe or a device that the mask happens to match is no form: reading it would wait
  // for ever or never end, so it fails at once.
  ASSERT_EQ(::mkfifo(t.file("pipe.dfm").c_str(), 0644), 0);
  // The link makes the device look like an ordinary form in the folder; the file type has to be
  // judged after following it.
  fs::create_symlink("/dev/zero", t.path() / "zero.dfm");
  for (const char* name : {"pipe.dfm", "zero.dfm"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW_MSG(ConvertFormFile(t.file(name), rules, true), rtl::EFOpenError,
                     "Cannot open file \"" + t.file(name) + "\". Not a regular file");
    EXPECT_THROW_MSG(PreviewFormFile(t.file(name), rules, true), rtl::EFOpenError,
                     "Cannot open file \"" + t.file(name) + "\". Not a regular file");
  }
  EXPECT_FALSE(fs::exists(t.path() / "pipe.~df"));
#endif
}

TEST(FormFiles, ReplacementWithoutLinesFailsToConvertBack) {
  fwtest::TempDir t;
  const std::string binary = t.write("Main.dfm", Binary(kText));
  const std::string text = t.write("Text.dfm", kText);
  TCharactersList rules;
  auto rule = std::make_unique<TCharacterItem>();
  // The key is matched against the upper-cased line, so this finds "Left = 10". With no
  // replacement lines, a bare "LEFT =" takes its place.
  rule->PropertyName = "LEFT =";
  rule->Checked = true;
  // The list takes ownership, so the local pointer is empty from here on.
  rules.Add(std::move(rule));
  // The bare key takes the next line's property name as its value and stops at its "=".
  EXPECT_THROW_MSG(ConvertFormFile(binary, rules, false), rtl::EReadError,
                   "Line 3: expected a property name, 'object' or 'end', found '='");
  // The rewritten text is compiled back before the file is touched, so a rule that spoils the form
  // costs nothing on disk.
  EXPECT_EQ(fwtest::readFile(binary), Binary(kText));
  // A text form fails the same way, with the line of the rewritten text.
  EXPECT_THROW_MSG(ConvertFormFile(text, rules, true), EFormRewriteError,
                   "The rewritten form does not read: Line 3: expected a property name, 'object' or 'end', "
                   "found '='");
  EXPECT_EQ(fwtest::readFile(text), kText);
  // A backup was asked for, but the failure comes before the old form is moved to that name.
  EXPECT_FALSE(fs::exists(t.file("Text.~df")));
}

TEST(FormFiles, PreviewWritesNothing) {
  fwtest::TempDir t;
  const std::string file = t.write("Main.dfm", Binary(kText));
  TCharactersList rules = Defaults();
  // Asks for a backup as well, to show that a dry run leaves the folder alone even then.
  FormPreview p = PreviewFormFile(file, rules, true);
  EXPECT_TRUE(p.changed);
  EXPECT_EQ(JoinLines(p.before), kText);
  EXPECT_EQ(JoinLines(p.after), kConverted);
  EXPECT_EQ(fwtest::readFile(file), Binary(kText));
  EXPECT_FALSE(fs::exists(t.file("Main.~df")));
  for (int i = 0; i < rules.Count(); ++i) rules.Items(i)->Checked = false;
  // The same list is used again after its rules were unticked, so the preview must follow their
  // current state.
  EXPECT_FALSE(PreviewFormFile(file, rules, true).changed);
}

}  // namespace
