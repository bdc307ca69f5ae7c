// The form readers on damaged or hostile input: every failure is a stream read error whose
// message says where and what, the output stream is left as it was, and no input can drive
// the readers past the nesting bound or into an allocation its bytes do not warrant.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Streams.h"
#include "platform/streaming/ValueTypes.h"
#include "tests/support/TestSupport.h"

using namespace streaming;

namespace {

// The truncation tests rely on the nine lines and their order. The line ends are CR LF because the
// text is compared byte for byte with what the reader produces.
const char kFormText[] =
    "object Form1: TForm1\r\n"
    "  Caption = 'Hi'\r\n"
    "  Items.Strings = (\r\n"
    "    'a'\r\n"
    "    'b')\r\n"
    "  object Button1: TButton\r\n"
    "    Left = 8\r\n"
    "  end\r\n"
    "end\r\n";

const char kUntouched[] = "bytes that were there before";

// Runs a conversion into a stream that already holds bytes; a failed conversion must
// leave them as they were.
template <class Convert>
void expectFailureLeavesOutput(Convert convert, std::string_view input, const std::string& message) {
  // The input is rewound because writing leaves the position at its end, where a reader would find
  // nothing. The output stays positioned behind its old bytes, so a partial result would be
  // appended and show in the comparison. The terminating zero is not written.
  TMemoryStream in, out;
  in.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  out.WriteBuffer(kUntouched, sizeof kUntouched - 1);
  EXPECT_THROW_MSG(convert(in, out), rtl::EReadError, message);
  EXPECT_EQ(out.Bytes(), kUntouched);
}

// The library functions are overloaded and take optional limits, so their names alone cannot be
// deduced as a template argument. These wrappers give each conversion one plain signature, which
// also fits the function pointer in the nesting table.
void resourceToText(TStream& in, TStream& out) {
  ResourceToText(in, out);
}
void textToResource(TStream& in, TStream& out) {
  TextToResource(in, out);
}
void binaryToText(TStream& in, TStream& out) {
  ObjectBinaryToText(in, out);
}
void textToBinary(TStream& in, TStream& out) {
  ObjectTextToBinary(in, out);
}

// Least significant byte first, as the stream stores lengths: 0x80000000 becomes 00 00 00 80. The
// list of characters keeps zero bytes that a C string would end at.
std::string u32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// "TPF0", object A: T, one property P with the given tagged value, then the two ends.
std::string streamWith(const std::string& value) {
  // The head takes 10 bytes: 4 for the signature and 2 each for the class, the object and the
  // property name. The value's tag is therefore at byte 10, the position most messages below name.
  // The literal is split so that the A is not read as another hex digit.
  return std::string(
             "TPF0\x01T\x01"
             "A\x01P") +
         value + '\0' + '\0';
}

TEST(FormBadInput, FormFileTruncatedAtEveryByte) {
  const std::string file = TextToResource(kFormText);
  // The undamaged file must convert back exactly, otherwise the failures below could have another
  // cause than the cut.
  ASSERT_EQ(ResourceToText(file), kFormText);
  // Stops one byte short of the whole file, which would convert. The message must name the cut
  // itself, so no prefix may pass for a complete form or fail earlier for another reason.
  for (std::size_t n = 0; n < file.size(); ++n) {
    SCOPED_TRACE("truncated to " + std::to_string(n) + " bytes");
    expectFailureLeavesOutput(
        resourceToText, std::string_view(file).substr(0, n),
        "Stream read error at byte " + std::to_string(n) + ": unexpected end of stream");
  }
}

TEST(FormBadInput, TextTruncatedAtEveryLineEnd) {
  const std::string text = kFormText;
  const char* expected[] = {
      "Line 2: expected a property name, 'object' or 'end', found end of text",
      "Line 3: expected a property name, 'object' or 'end', found end of text",
      "Line 4: expected a value, found end of text",
      "Line 5: expected a value, found end of text",
      "Line 6: expected a property name, 'object' or 'end', found end of text",
      "Line 7: expected a property name, 'object' or 'end', found end of text",
      "Line 8: expected a property name, 'object' or 'end', found end of text",
      "Line 9: expected 'object', 'inherited' or 'inline', found end of text",
  };
  std::size_t line = 0;
  // The condition leaves out the last line end, since a cut there gives the complete text. Nine
  // lines thus make eight cuts.
  for (std::size_t at = text.find("\r\n"); at + 2 < text.size(); at = text.find("\r\n", at + 2), ++line) {
    SCOPED_TRACE("cut after line " + std::to_string(line + 1));
    expectFailureLeavesOutput(textToResource, std::string_view(text).substr(0, at + 2), expected[line]);
  }
  // Guards against a change to the form text that would leave some messages untried.
  EXPECT_EQ(line, std::size(expected));
}

TEST(FormBadInput, WrongTagsAndHugeLengths) {
  // Oversized lengths are reported at the tag, byte 10, before anything is allocated for them. The
  // wide string doubles 4294967295 units to 8589934590 bytes, which would wrap in 32 bits. The
  // short string's tag, length, three letters and two ends fill bytes 10 to 16, so it runs out at
  // byte 17.
  const struct {
    const char* what;
    std::string stream;
    std::string message;
  } cases[] = {
      {"empty input", "", "Stream read error at byte 0: unexpected end of stream"},
      {"no signature",
       std::string("TPF1\x01T\x01"
                   "A\0\0",
                   10),
       "Stream read error at byte 0: invalid stream format (no TPF0 signature)"},
      {"unknown tag", streamWith("\x16"), "Stream read error at byte 10: unknown value tag 0x16"},
      {"tag 0xFF", streamWith("\xFF"), "Stream read error at byte 10: unknown value tag 0xFF"},
      {"long string of 4 GB", streamWith("\x0C" + u32(0xFFFFFFFF)),
       "Stream read error at byte 10: length 4294967295 runs past the end of the stream"},
      {"binary of 4 GB", streamWith("\x0A" + u32(0xFFFFFFFF)),
       "Stream read error at byte 10: length 4294967295 runs past the end of the stream"},
      {"wide string of 4 G units", streamWith("\x12" + u32(0xFFFFFFFF)),
       "Stream read error at byte 10: length 8589934590 runs past the end of the stream"},
      {"UTF-8 string of 2 GB", streamWith("\x14" + u32(0x80000000)),
       "Stream read error at byte 10: length 2147483648 runs past the end of the stream"},
      {"short string longer than the rest",
       streamWith("\x06\xFF"
                  "abc"),
       "Stream read error at byte 17: unexpected end of stream"},
      {"list without end",
       std::string("TPF0\x01T\x01"
                   "A\x01P\x01\x02\x01"),
       "Stream read error at byte 13: unexpected end of stream"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectFailureLeavesOutput(binaryToText, c.stream, c.message);
  }
}

TEST(FormBadInput, DeepNestingStopsAtTheBound) {
  // Far beyond the bound of 500, so a reader that recursed without counting would risk exhausting
  // the stack.
  const int deep = 100000;
  // The object is level 1 and each one-byte list adds a level. The 500th list would be level 501,
  // and its tag is at byte 10 + 499 = 509.
  std::string lists = std::string(
                          "TPF0\x01T\x01"
                          "A\x01P") +
                      std::string(deep, '\x01');
  std::string collections = std::string(
      "TPF0\x01T\x01"
      "A\x01P");
  // Each round is 4 bytes: the collection tag, the start of an item, and a property name whose
  // value is the next collection. The 500th tag is at 10 + 4 * 499 = 2006.
  for (int i = 0; i < deep; ++i) collections += std::string("\x0E\x01\x01P");
  std::string objects = "TPF0";
  // The zero closes the object's empty property list, so the next object is read as its child.
  // With 5 bytes each after the signature, the 501st starts at 4 + 5 * 500 = 2504.
  for (int i = 0; i < deep; ++i)
    objects += std::string(
        "\x01T\x01"
        "A\0",
        5);
  std::string textLists = "object A: T\r\n  P = " + std::string(deep, '(') + "\r\n";
  std::string textObjects;
  for (int i = 0; i < deep; ++i) textObjects += "object A: T\r\n";
  const struct {
    const char* what;
    void (*convert)(TStream&, TStream&);
    std::string input;
    std::string message;
  } cases[] = {
      {"binary lists", binaryToText, lists, "Stream read error at byte 509: nested deeper than 500 levels"},
      {"binary collections", binaryToText, collections,
       "Stream read error at byte 2006: nested deeper than 500 levels"},
      {"binary objects", binaryToText, objects,
       "Stream read error at byte 2504: nested deeper than 500 levels"},
      {"text lists", textToBinary, textLists, "Line 2: nested deeper than 500 levels"},
      {"text objects", textToBinary, textObjects, "Line 501: nested deeper than 500 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expectFailureLeavesOutput(c.convert, c.input, c.message);
  }
}

// Deep lists of one-byte items: every item is a line indented by the depth, so a megabyte of
// stream would be a gigabyte of text. The text stops at the bound, relative or absolute,
// with a message that names it.
std::string deepListBomb(int depth, std::size_t items) {
  // The result has 2 * depth + items + 12 bytes: the 10-byte head, one opening and one closing
  // byte for each list, the items, and the object's two ends.
  std::string s = std::string(
                      "TPF0\x01T\x01"
                      "A\x01P") +
                  std::string(static_cast<std::size_t>(depth), '\x01');
  s.append(items, static_cast<char>(vaTrue));
  s.append(static_cast<std::size_t>(depth) + 2, '\0');
  return s;
}

TEST(FormBadInput, TextExpansionIsBounded) {
  // A depth of 490 stays under the nesting bound, so only the size of the text can stop the
  // conversion. The 992 bytes taken off are 2 * 490 + 12, which makes the stream exactly 1048576
  // bytes.
  const std::string bomb = deepListBomb(490, (1u << 20) - 992);
  ASSERT_EQ(bomb.size(), std::size_t{1} << 20);
  const std::string small = deepListBomb(490, 100);  // about 100 KB of text from 600 bytes
  TextLimits tight;
  // A ratio this high is out of reach, so the absolute cap of 8 MB is what ends the conversion.
  tight.timesInput = 1000000;
  tight.maxBytes = 8u << 20;
  TextLimits noFloor;
  noFloor.timesInput = 20;
  // With the floor at 0 no stream counts as small, and the ratio of 20 applies to the short input
  // too.
  noFloor.smallInput = 0;
  const struct {
    const char* what;
    // A reference avoids copying the megabyte into the table; both inputs outlive it.
    const std::string& input;
    TextLimits limits;
    std::string message;  // empty: the conversion succeeds
  } cases[] = {
      {"a megabyte bomb, default bounds",
       bomb,
       {},
       "the form would expand beyond 64 times its 1048576 bytes"},
      {"an absolute cap", bomb, tight, "the form would expand beyond 8 MB of text"},
      {"a small stream is not held to its ratio", small, {}, ""},
      {"unless the floor is lifted", small, noFloor,
       "the form would expand beyond 20 times its " + std::to_string(small.size()) + " bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Either outcome is checked against the table: a conversion that succeeds needs an empty
    // message, and one that fails needs a text to compare.
    try {
      std::string text = ObjectBinaryToText(c.input, c.limits);
      EXPECT_EQ(c.message, "") << "converted to " << text.size() << " bytes";
      // A growth of more than 100 times exceeds the default ratio of 64, so the small stream
      // passed because of the floor and not because it expands little.
      EXPECT_GT(text.size(), c.input.size() * 100);
    } catch (const rtl::EReadError& e) {
      std::string what = e.what();
      ASSERT_NE(c.message, "") << what;
      // The byte position is cut off at the first colon, since where the bound is hit depends on
      // the layout of the text. The fixed start of the message is checked separately.
      EXPECT_EQ(what.substr(what.find(": ") + 2), c.message);
      EXPECT_EQ(what.rfind("Stream read error at byte ", 0), 0u) << what;
    }
  }
  // The streams and the form file take the same bounds.
  TReadOnlyMemoryStream in(bomb);
  TMemoryStream out;
  EXPECT_THROW(ObjectBinaryToText(in, out, tight), rtl::EReadError);
  // The output must still be empty, although megabytes of text fit under the cap before the
  // failure.
  EXPECT_EQ(out.Size(), 0);
  std::string file = ResourceHeader("T", static_cast<std::uint32_t>(bomb.size())) + bomb;
  EXPECT_THROW(ResourceToText(file, tight), rtl::EReadError);
}

// A folder or an unreadable file where a form file should be: the open error names the path.
TEST(FormBadInput, DirectoryOrUnreadableFileGivenAsTheForm) {
  fwtest::TempDir dir;
  const std::string folder = dir.file("Main.dfm");
  std::filesystem::create_directory(folder);
  EXPECT_THROW_MSG(ReadFileBytes(folder), rtl::EFOpenError,
                   "Cannot open file \"" + folder + "\". Is a directory");
  EXPECT_UNPRIVILEGED(dir.path(), [&] {
    const std::string locked = dir.write("Locked.dfm", TextToResource(kFormText));
    // The mode lets the owner write but not read. The check runs without root's rights because
    // root could open the file whatever its mode.
    ASSERT_EQ(::chmod(locked.c_str(), 0200), 0);
    EXPECT_THROW_MSG(ReadFileBytes(locked), rtl::EFOpenError,
                     "Cannot open file \"" + locked + "\". Permission denied");
  });
}

}  // namespace
