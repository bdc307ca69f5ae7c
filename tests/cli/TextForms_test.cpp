// Text forms on the command line, run as a user runs them: the real formwright-cli over real
// trees. Kind conversion in place (totext / tobinary over folders), and the rules over a
// tree that mixes text forms, binary forms and a file that is no form.

#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "convert/CharLo.h"
#include "convert/ConvertEngine.h"
#include "convert/FormFiles.h"
#include "convert/Settings.h"
#include "convert/TextForms.h"
#include "platform/streaming/ObjectText.h"
#include "tests/cli/CommandCalls.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

using fwtest::Call;
using fwtest::Outcome;

// The program with these arguments (each quoted for the shell), its output kept.
Outcome Cli(const fwtest::TempDir& t, const std::vector<std::string>& args) {
  std::string command = "'" FORMWRIGHT_CLI "'";
  for (const auto& a : args) command += " '" + a + "'";
  const std::string out = t.file("cli.out"), err = t.file("cli.err");
  const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
  Outcome o;
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = fwtest::readFile(out);
  o.err = fwtest::readFile(err);
  return o;
}

std::string BackupPath(const fs::path& form) {
  return BackupFileName(form.string());
}

std::string Binary(const std::string& text) {
  return streaming::TextToResource(text);
}

// Every regular file under the folder, by its path relative to it.
std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = fwtest::readFile(e.path());
  return files;
}

struct CorpusForm {
  std::string storedAs, kind;
};

std::vector<CorpusForm> CorpusForms(const fs::path& corpus) {
  std::ifstream in(corpus / "SOURCES.tsv");
  std::vector<CorpusForm> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    for (std::string c; std::getline(ss, c, '\t');) cols.push_back(c);
    if (cols.size() >= 8 && cols[4].rfind("forms/", 0) == 0) out.push_back({cols[4], cols[7]});
  }
  return out;
}

// The corpus forms of these kinds copied into the folder (writable, so the run may enter it).
std::map<std::string, std::string> CopyCorpus(const fs::path& corpus, const fs::path& to,
                                              const std::vector<std::string>& kinds) {
  std::map<std::string, std::string> copied;
  for (const auto& f : CorpusForms(corpus)) {
    if (std::find(kinds.begin(), kinds.end(), f.kind) == kinds.end()) continue;
    const std::string bytes = fwtest::readFile(corpus / f.storedAs);
    fs::create_directories((to / f.storedAs).parent_path());
    fwtest::writeFile(to / f.storedAs, bytes);
    copied[f.storedAs] = bytes;
  }
  return copied;
}

const char* const kText = "object B: TB\r\n  Flat = True\r\n  Tag = 1\r\nend\r\n";

TEST(KindInPlace, ConvertsTheOtherKindAndLeavesTheRest) {
  fwtest::TempDir t;
  const std::string a = Binary("object A: TA\r\n  Tag = 1\r\nend\r\n");
  const std::string c = Binary("object C: TC\r\n  Caption = 'x'\r\nend\r\n");
  t.write("tree/A.dfm", a);
  t.write("tree/B.dfm", kText);
  t.write("tree/sub/C.DFM", c);
  t.write("tree/Bad.dfm", "no form");
  const std::string root = t.file("tree");
  const auto before = Files(root);

  Outcome dry = Cli(t, {"totext", root, "--subdirs", "--dry-run", "-j", "1"});
  EXPECT_EQ(dry.code, 1);
  EXPECT_EQ(dry.out, root + "/sub/C.DFM\n" + root +
                         "/A.dfm\nForms found: 4, to convert to text: 2, already text: 1, failed: 1\n");
  EXPECT_EQ(dry.err,
            root +
                "/Bad.dfm: Stream read error at byte 0: not a form file of either kind (a binary form "
                "begins with the resource header FF 0A 00, a text form with 'object', 'inherited' or "
                "'inline')\n");
  EXPECT_EQ(Files(root), before);

  Outcome run = Cli(t, {"totext", root, "--subdirs", "-j", "4"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "Forms found: 4, converted to text: 2, already text: 1, failed: 1\n");
  EXPECT_EQ(fwtest::readFile(root + "/A.dfm"), "object A: TA\r\n  Tag = 1\r\nend\r\n");
  EXPECT_EQ(fwtest::readFile(root + "/sub/C.DFM"), "object C: TC\r\n  Caption = 'x'\r\nend\r\n");
  EXPECT_EQ(fwtest::readFile(root + "/A.~df"), a);
  EXPECT_EQ(fwtest::readFile(root + "/sub/C.~df"), c);
  // The text form was of the target kind: not written, no backup.
  EXPECT_EQ(fwtest::readFile(root + "/B.dfm"), kText);
  EXPECT_FALSE(fs::exists(root + "/B.~df"));

  // A mask, and back without backups.
  Outcome back = Cli(t, {"tobinary", root + "/*.dfm", "--no-backup"});
  EXPECT_EQ(back.code, 1);
  EXPECT_EQ(back.out, "Forms found: 3, converted to binary: 2, already binary: 0, failed: 1\n");
  EXPECT_EQ(fwtest::readFile(root + "/A.dfm"), a);
  EXPECT_EQ(fwtest::readFile(root + "/B.dfm"), Binary(kText));
  EXPECT_FALSE(fs::exists(root + "/B.~df"));
}

TEST(KindInPlace, OneFileFormsStayAndUsageErrors) {
  fwtest::TempDir t;
  const std::string file = t.write("B.dfm", kText);
  Outcome toStdout = Cli(t, {"tobinary", file});
  EXPECT_EQ(toStdout.code, 0);
  EXPECT_EQ(toStdout.out, Binary(kText));
  EXPECT_EQ(fwtest::readFile(file), kText);
  EXPECT_EQ(Cli(t, {"totext", t.file("B.bin"), "-o", t.file("x")}).code, 1);
  ASSERT_EQ(Cli(t, {"tobinary", file, "-o", t.file("B.bin")}).code, 0);
  EXPECT_EQ(Cli(t, {"totext", t.file("B.bin"), "-o", t.file("B.txt")}).code, 0);
  EXPECT_EQ(fwtest::readFile(t.file("B.txt")), kText);
  // A single named file converts in place when asked.
  EXPECT_EQ(Cli(t, {"tobinary", file, "--in-place", "--quiet"}).out, "");
  EXPECT_EQ(fwtest::readFile(file), Binary(kText));

  const Outcome withOutput = Cli(t, {"totext", t.path().string(), "-o", t.file("out")});
  EXPECT_EQ(withOutput.code, 2);
  EXPECT_EQ(withOutput.err,
            "formwright-cli totext: -o names one output file; it cannot go with the in-place form\n");
  EXPECT_EQ(Cli(t, {"tobinary", t.path().string(), "--raw"}).code, 2);
  EXPECT_FALSE(fs::exists(t.file("out")));
}

// A bare stream (tobinary --raw) is a binary form for every command: totext reads it, the
// in-place form and convert take it (convert keeps it bare); bytes that are no form get one
// message from totext and its in-place form.
TEST(KindInPlace, ABareStreamIsABinaryFormEverywhere) {
  fwtest::TempDir t;
  const std::string text = t.write("Orders.txt", kText);
  const std::string raw = t.file("Raw.dfm");
  ASSERT_EQ(Cli(t, {"tobinary", "--raw", text, "-o", raw}).code, 0);
  ASSERT_EQ(fwtest::readFile(raw).substr(0, 4), "TPF0");
  const std::string bare = fwtest::readFile(raw);
  EXPECT_EQ(Cli(t, {"totext", raw, "-o", t.file("Back.txt")}).code, 0);
  EXPECT_EQ(fwtest::readFile(t.file("Back.txt")), kText);
  // convert keeps it a bare stream.
  const Outcome converted = Cli(t, {"convert", raw, "--no-backup", "--delete", "Flat", "-q"});
  EXPECT_EQ(converted.code, 0) << converted.err;
  EXPECT_EQ(fwtest::readFile(raw).substr(0, 4), "TPF0");
  EXPECT_NE(fwtest::readFile(raw), bare);
  const Outcome inPlace = Cli(t, {"totext", "--in-place", raw, "-q"});
  EXPECT_EQ(inPlace.code, 0) << inPlace.err;
  EXPECT_EQ(FormKindOf(fwtest::readFile(raw)), TFormKind::Text);

  const std::string notes = t.write("Notes.dfm", "Some notes\r\n");
  const Outcome one = Cli(t, {"totext", notes});
  const Outcome many = Cli(t, {"totext", "--in-place", notes, "-q"});
  EXPECT_EQ(one.code, 1);
  EXPECT_EQ(many.code, 1);
  EXPECT_EQ(one.err, many.err);
  EXPECT_NE(one.err.find("not a form file of either kind"), std::string::npos) << one.err;
}

// Every designer binary of the corpus, made text in place and binary again, is byte for
// byte what it was; the text is the designer's layout with CR LF.
TEST(KindInPlace, CorpusBinariesComeBackByteForByte) {
  const fs::path corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  fwtest::TempDir t;
  const fs::path root = t.path() / "tree";
  const auto originals = CopyCorpus(corpus, root, {"binary-res"});
  ASSERT_GT(originals.size(), 200u);
  const std::string count = std::to_string(originals.size());

  Outcome text = Cli(t, {"totext", root.string(), "--subdirs", "-j", "4"});
  EXPECT_EQ(text.code, 0) << text.err;
  EXPECT_EQ(text.out,
            "Forms found: " + count + ", converted to text: " + count + ", already text: 0, failed: 0\n");
  for (const auto& [name, bytes] : originals) {
    const std::string now = fwtest::readFile(root / name);
    EXPECT_EQ(now, streaming::ResourceToText(bytes)) << name;
    EXPECT_EQ(FormKindOf(now), TFormKind::Text) << name;
    EXPECT_EQ(fwtest::readFile(BackupPath(root / name)), bytes) << name;
  }
  Outcome again = Cli(t, {"totext", root.string(), "--subdirs"});
  EXPECT_EQ(again.out,
            "Forms found: " + count + ", converted to text: 0, already text: " + count + ", failed: 0\n");

  Outcome binary = Cli(t, {"tobinary", root.string(), "--subdirs", "--no-backup", "-j", "4"});
  EXPECT_EQ(binary.code, 0) << binary.err;
  for (const auto& [name, bytes] : originals) EXPECT_EQ(fwtest::readFile(root / name), bytes) << name;
}

// The lines of a text with their line breaks; the byte order mark as a line of its own.
std::vector<std::string> RawLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string_view body = TextFormBody(bytes);
  if (body.size() != bytes.size()) lines.push_back(bytes.substr(0, bytes.size() - body.size()));
  std::size_t start = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\n' && !(body[i] == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n'))) continue;
    lines.emplace_back(body.substr(start, i + 1 - start));
    start = i + 1;
  }
  if (start < body.size()) lines.emplace_back(body.substr(start));
  return lines;
}

// Over the corpus's text and binary forms together, plus a file that is no form: the run
// fails that file only; a text form loses exactly its lines that a default rule matches (in
// the designer's text each such property is one line) and keeps every other byte.
TEST(TextFormsOnTheCommandLine, MixedTreeChangesOnlyTheMatchingLines) {
  const fs::path corpus = fwtest::corpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus in this checkout";
  fwtest::TempDir t;
  const fs::path root = t.path() / "tree";
  const auto originals = CopyCorpus(corpus, root, {"text", "binary-res"});
  fs::create_directories(root / "forms");
  fwtest::writeFile(root / "forms" / "ReadMe.dfm", "These notes are no form.\r\n");
  TCharactersList rules;
  AppendDefaultRules(rules);
  WriteConfig(t.file("rules.cfg"), rules, "", std::nullopt);

  // Every form rewritten, so that every form has a backup of its original bytes to compare with.
  Outcome run = Cli(t, {"convert", root.string(), "--subdirs", "--config", t.file("rules.cfg"), "-j", "4",
                        "--rewrite-unchanged"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err,
            (root / "forms" / "ReadMe.dfm").string() +
                ": Stream read error at byte 0: not a form file of either kind (a binary form begins "
                "with the resource header FF 0A 00, a text form with 'object', 'inherited' or "
                "'inline')\n");
  const std::string n = std::to_string(originals.size());
  int binaries = 0;
  for (const auto& [name, bytes] : originals) binaries += FormKindOf(bytes) == TFormKind::Binary;
  const std::string head =
      "Converted complete. Find files: " + n + "\n Convert files: " + n + "\n Error files: 1\n";
  EXPECT_EQ(run.out.substr(0, head.size()), head);
  EXPECT_NE(run.out.find(" Binary forms: " + std::to_string(binaries) +
                         ", text forms: " + std::to_string(originals.size() - binaries) + "\n"),
            std::string::npos)
      << run.out;

  int texts = 0, changedTexts = 0, deletedLines = 0;
  for (const auto& [name, bytes] : originals) {
    const std::string now = fwtest::readFile(root / name);
    EXPECT_EQ(fwtest::readFile(BackupPath(root / name)), bytes) << name;
    if (FormKindOf(bytes) == TFormKind::Binary) {
      std::vector<std::string> lines = SplitLines(streaming::ResourceToText(bytes));
      ApplyRules(lines, rules);
      EXPECT_EQ(now, streaming::TextToResource(JoinLines(lines))) << name;
      continue;
    }
    ++texts;
    std::vector<std::string> expected;
    for (const auto& line : RawLines(bytes)) {
      const std::string key = LineKey(line.substr(0, line.find_last_not_of("\r\n") + 1));
      bool matches = false;
      for (int r = 0; r < rules.Count(); ++r) matches = matches || RuleMatchesKey(*rules.Items(r), key);
      if (matches)
        ++deletedLines;
      else
        expected.push_back(line);
    }
    if (now != bytes) ++changedTexts;
    EXPECT_EQ(RawLines(now), expected) << name;
  }
  std::cout << texts << " text forms, " << changedTexts << " changed, " << deletedLines << " lines deleted\n";
  EXPECT_GT(changedTexts, 300);
}

}  // namespace
