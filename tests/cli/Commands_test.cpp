#include <algorithm>
#include <sstream>

#include "cli/FormFile.h"
#include "cli/TobinaryCommand.h"
#include "cli/TotextCommand.h"
#include "platform/streaming/ObjectText.h"
#include "tests/cli/CommandCalls.h"
#include "tests/support/TestSupport.h"

using namespace cli;

namespace {

// Already in the shape the writer gives: CRLF, two blanks of indent, lower-case end. That is why
// it can be compared with the output of totext byte for byte.
const std::string kText = "object Form1: TForm1\r\n  Caption = 'Hello'#13#10'World'\r\n  Tag = 7\r\nend\r\n";

using fwtest::Call;
using fwtest::Outcome;

Outcome totext(const TotextOptions& o) {
  return Call(RunTotext, o);
}

Outcome tobinary(const TobinaryOptions& o) {
  return Call(RunTobinary, o);
}

}  // namespace

TEST(FormFile, KindIsToldFromTheBytes) {
  EXPECT_EQ(DetectFormKind(streaming::TextToResource(kText)), FormKind::Resource);
  EXPECT_EQ(DetectFormKind(streaming::ObjectTextToBinary(kText)), FormKind::RawStream);
  EXPECT_EQ(DetectFormKind(kText), FormKind::Text);
  // Three of the four bytes of the stream signature TPF0 are not enough, so the kind falls back to
  // text, as for empty input.
  EXPECT_EQ(DetectFormKind("TPF"), FormKind::Text);
  EXPECT_EQ(DetectFormKind(""), FormKind::Text);
}

TEST(Totext, EveryInputKindGivesTheText) {
  fwtest::TempDir dir;
  // The file names say nothing; the bytes decide.
  const std::pair<const char*, std::string> inputs[] = {
      {"a.txt", streaming::TextToResource(kText)},
      {"b.dfm", streaming::ObjectTextToBinary(kText)},
      {"c.bin", "object Form1: TForm1\n  Caption = 'Hello'#13#10'World'\n    Tag = 7\nEND"},
  };
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    // The empty second field sends the text to standard output. The third input has LF, a deeper
    // indent and END in capitals, yet kText comes out: text is parsed and written anew, not
    // copied.
    Outcome r = totext({dir.write(name, bytes), ""});
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, kText);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Totext, WritesTheOutputFile) {
  fwtest::TempDir dir;
  std::string in = dir.write("Main.dfm", streaming::TextToResource(kText));
  std::string out = dir.file("Main.txt");
  Outcome r = totext({in, out});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(fwtest::readFile(out), kText);
}

TEST(Tobinary, WritesAFormFileOrABareStream) {
  fwtest::TempDir dir;
  std::string in = dir.write("Main.txt", kText);
  Outcome r = tobinary({in, dir.file("Main.dfm"), false});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(fwtest::readFile(dir.file("Main.dfm")), streaming::TextToResource(kText));
  // The last field asks for the bare stream without the resource header.
  r = tobinary({in, "", true});
  EXPECT_EQ(r.code, kExitOk);
  EXPECT_EQ(r.out, streaming::ObjectTextToBinary(kText));
  // A binary input changes only its header.
  r = tobinary({dir.file("Main.dfm"), "", true});
  EXPECT_EQ(r.out, streaming::ObjectTextToBinary(kText));
}

TEST(Commands, FailuresAreOneLineWithTheFileNameAndWriteNothing) {
  fwtest::TempDir dir;
  std::string bad = dir.write("bad.dfm", "object Form1: TForm1\r\n  Tag 7\r\nend\r\n");
  std::string cut = dir.write("cut.dfm", streaming::TextToResource(kText).substr(0, 30));
  std::string missing = dir.file("missing.dfm");
  // Stands there before the runs to show that a failed conversion leaves an existing output as it
  // was.
  std::string out = dir.write("out.txt", "old content");
  struct Case {
    std::string input;
    std::string err;
  };
  const Case cases[] = {
      {bad, bad + ": Line 2: expected '=', found '7'\n"},
      {cut, cut + ": Stream read error at byte 30: unexpected end of stream\n"},
      {missing, missing + ": Cannot open file \"" + missing + "\". No such file or directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Outcome t = totext({c.input, out});
    EXPECT_EQ(t.code, kExitFailure);
    EXPECT_EQ(t.err, c.err);
    Outcome b = tobinary({c.input, out, false});
    EXPECT_EQ(b.code, kExitFailure);
    EXPECT_EQ(b.err, c.err);
    EXPECT_EQ(fwtest::readFile(out), "old content");
  }
  std::string noFolder = dir.file("no/such/out.txt");
  Outcome r = totext({dir.write("ok.txt", kText), noFolder});
  EXPECT_EQ(r.code, kExitFailure);
  // A failed output names the output, not the input.
  EXPECT_EQ(r.err, noFolder + ": cannot write: No such file or directory\n");
}

// A name with control characters is shown in quotes with C escapes, so a message stays
// one line whatever the name holds; other names are shown as they are.
TEST(Commands, NamesWithControlCharactersAreQuoted) {
  const struct {
    std::string name, shown;
  } cases[] = {
      {"plain name.dfm", "plain name.dfm"},
      {"say \"hi\" \\ back.dfm", "say \"hi\" \\ back.dfm"},
      {"two\nlines.dfm", "\"two\\nlines.dfm\""},
      {"tab\tcr\rbell\a.dfm", "\"tab\\tcr\\rbell\\a.dfm\""},
      {std::string("esc\x1b[31m\x7f\x01.dfm"), "\"esc\\033[31m\\177\\001.dfm\""},
      {"q\"b\\\n", "\"q\\\"b\\\\\\n\""},
      {"caf\xc3\xa9.dfm", "caf\xc3\xa9.dfm"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
  EXPECT_EQ(OneLine("a\r\nb\x1b"), "a  b\\033");

  // Through the commands: a missing input whose name would forge a second line.
  fwtest::TempDir dir;
  const std::string forged = dir.file("x.dfm\n/etc/passwd: converted");
  const std::string shown = ShownName(forged);
  ASSERT_NE(shown, forged);
  Outcome t = totext({forged, ""});
  EXPECT_EQ(t.code, kExitFailure);
  EXPECT_EQ(t.err, shown + ": Cannot open file \"" + dir.file("x.dfm") +
                       " /etc/passwd: converted\". No such file or directory\n");
  EXPECT_EQ(std::count(t.err.begin(), t.err.end(), '\n'), 1);
}
