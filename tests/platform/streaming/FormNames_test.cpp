// The walk over a binary stream's names: what it finds in nested objects, collections, lists
// and every value type, and that it walks whole only streams the conversion to text takes
// (truncated, corrupt and bounded streams give a doubt, and the conversion raises for them).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/FormNames.h"
#include "platform/streaming/ObjectText.h"

namespace {

using streaming::TFormWalk;

// Every event as a line: "object F:TForm 0 flags 0", "property Caption item 0 plain 1".
class Recorder : public streaming::TFormNameEvents {
 public:
  // Flags come out as a number, so a test can check them together: in kEveryKind, an inherited
  // child with a position gives 3 and an inline one gives 4.
  bool Object(std::string_view className, std::string_view name, int flags, int depth) override {
    events.push_back("object " + std::string(name) + ":" + std::string(className) + " " +
                     std::to_string(depth) + " flags " + std::to_string(flags));
    // The event is recorded before the countdown, so the one that answers no is still in the list.
    // With stopAfter at 3 the countdown gives 2, 1, 0, and the third event returns false.
    return --stopAfter != 0;
  }
  // Shares the countdown with Object, so stopAfter counts objects and properties together, in the
  // order they are reported.
  bool Property(std::string_view name, bool inItem, bool plain) override {
    events.push_back("property " + std::string(name) + " item " + std::to_string(inItem) + " plain " +
                     std::to_string(plain));
    return --stopAfter != 0;
  }
  std::vector<std::string> events;
  // The number of events to take before answering no. From -1 the countdown only moves away from
  // zero, so by default every event lets the walk go on.
  int stopAfter = -1;
};

// For tests that need only the verdict. The recorder is dropped with its events, and as its
// countdown is never set, no event of its own can end the walk as Stopped.
TFormWalk Walk(std::string_view stream, const streaming::TextStyle& style = {},
               const streaming::TextLimits& limits = {}) {
  Recorder r;
  return streaming::WalkFormNames(stream, r, style, limits);
}

// The round trip a rewrite makes: to text and back.
bool Converts(std::string_view stream, const streaming::TextStyle& style = {},
              const streaming::TextLimits& limits = {}) {
  // Only EReadError counts as a refusal. An exception of another type leaves this function and
  // fails the calling test, so a stream that breaks in some other way is not taken for one refused
  // in order.
  try {
    (void)streaming::ObjectTextToBinary(streaming::ObjectBinaryToText(stream, style, limits), style.encoding);
    return true;
  } catch (const rtl::EReadError&) {
    return false;
  }
}

// The four integers each need a wider form than the one before. Long is 4 pieces of 64 characters,
// 256 in all, one more than a length byte can count. #1234 in Wide lies beyond any single-byte
// character. A value kind added here also needs its line in the expected events below.
const char* const kEveryKind =
    "object Form1: TForm1\r\n"
    "  Small = 1\r\n"
    "  Mid = 1000\r\n"
    "  Big = 100000\r\n"
    "  Huge = 10000000000\r\n"
    "  Ratio = 1.5\r\n"
    "  Single = 1.5s\r\n"
    "  Money = 1.5c\r\n"
    "  When = 34700d\r\n"
    "  Caption = 'Hi'\r\n"
    "  Long = \r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123' +\r\n"
    "    '0123456789012345678901234567890123456789012345678901234567890123'\r\n"
    "  Wide = 'Caf'#233#1234\r\n"
    "  Kind = bkOK\r\n"
    "  Yes = True\r\n"
    "  No = False\r\n"
    "  Ptr = nil\r\n"
    "  Opts = [akLeft, akTop]\r\n"
    "  Empty = []\r\n"
    "  Data = {0102FF}\r\n"
    "  Items.Strings = (\r\n"
    "    'a'\r\n"
    "    (\r\n"
    "      1\r\n"
    "      2))\r\n"
    "  Columns = <\r\n"
    "    item\r\n"
    "      Width = 5\r\n"
    "      Sub = <\r\n"
    "        item\r\n"
    "          Deep = (\r\n"
    "            x)\r\n"
    "        end>\r\n"
    "    end\r\n"
    "    item [3]\r\n"
    "      Caption = 'x'\r\n"
    "    end>\r\n"
    "  object Panel1: TPanel\r\n"
    "    Align = alClient\r\n"
    "    inherited Btn: TButton [2]\r\n"
    "      Tag = 3\r\n"
    "    end\r\n"
    "  end\r\n"
    "  inline Frame1: TFrame1\r\n"
    "  end\r\n"
    "  object TTimer\r\n"
    "  end\r\n"
    "end\r\n";

TEST(FormNames, FindsEveryNameOfNestedObjectsCollectionsAndListsPastEveryValueKind) {
  const std::string stream = streaming::ObjectTextToBinary(kEveryKind);
  Recorder r;
  ASSERT_EQ(streaming::WalkFormNames(stream, r), TFormWalk::Whole);
  // Events follow the stream: an object, its properties, then its children. Values inside a list
  // give no event, so Items.Strings appears once, with plain 0. Properties at any depth of a
  // collection have item 1, and Align shows that the mark is gone again after the collection. The
  // unnamed TTimer reports an empty name.
  const std::vector<std::string> expected = {
      "object Form1:TForm1 0 flags 0",   "property Small item 0 plain 1",
      "property Mid item 0 plain 1",     "property Big item 0 plain 1",
      "property Huge item 0 plain 1",    "property Ratio item 0 plain 1",
      "property Single item 0 plain 1",  "property Money item 0 plain 1",
      "property When item 0 plain 1",    "property Caption item 0 plain 1",
      "property Long item 0 plain 1",    "property Wide item 0 plain 1",
      "property Kind item 0 plain 1",    "property Yes item 0 plain 1",
      "property No item 0 plain 1",      "property Ptr item 0 plain 1",
      "property Opts item 0 plain 1",    "property Empty item 0 plain 1",
      "property Data item 0 plain 1",    "property Items.Strings item 0 plain 0",
      "property Columns item 0 plain 0", "property Width item 1 plain 1",
      "property Sub item 1 plain 0",     "property Deep item 1 plain 0",
      "property Caption item 1 plain 1", "object Panel1:TPanel 1 flags 0",
      "property Align item 0 plain 1",   "object Btn:TButton 2 flags 3",
      "property Tag item 0 plain 1",     "object Frame1:TFrame1 1 flags 4",
      "object :TTimer 1 flags 0",
  };
  // Comparing whole lists also catches an extra, missing or misplaced event, which checking single
  // names would not.
  EXPECT_EQ(r.events, expected);
  EXPECT_TRUE(Converts(stream));
}

// Value kinds the text cannot write back (a Double, a UTF8String, Null): the walk steps over
// them by their lengths like the others.
TEST(FormNames, StepsOverTheKindsOnlyABinaryHolds) {
  std::string s = "TPF0";
  // The literal is split before "F" because F is a hex digit: written together, \x01F would be
  // read as one escape. The same split is used for the names below.
  s += "\x05TForm\x01"
       "F";
  // A Double: tag 0x15, then eight bytes with no length ahead of them.
  s += std::string(
           "\x01"
           "D") +
       '\x15';
  const double d = 2.5;
  // Copies the value as it lies in memory, which matches the stream's byte order on a
  // little-endian machine.
  s.append(reinterpret_cast<const char*>(&d), 8);
  // Tag 0x14, a four-byte length with the low byte first, here 3, then that many bytes. The length
  // is passed to std::string because the literal holds zeros.
  s += std::string(
           "\x01"
           "U") +
       '\x14' + std::string("\x03\x00\x00\x00", 4) + "abc";
  // Null is its tag alone, so the next name starts right after it.
  s += std::string(
           "\x01"
           "N") +
       '\x00';
  // Tag 0x0C with a four-byte length: 2, then "ab".
  s += std::string(
           "\x01"
           "L") +
       '\x0C' + std::string("\x02\x00\x00\x00", 4) + "ab";
  // Here the count is in characters of two bytes: 1 stands for the two bytes 34 12, the character
  // 0x1234. A walk that took it for bytes would stop one short.
  s += std::string(
           "\x01"
           "W") +
       '\x12' + std::string("\x01\x00\x00\x00", 4) + std::string("\x34\x12", 2);
  // The first zero ends the property list, the second the list of children.
  s += std::string("\x00\x00", 2);
  Recorder r;
  ASSERT_EQ(streaming::WalkFormNames(s, r), TFormWalk::Whole);
  // One object and five properties.
  EXPECT_EQ(r.events.size(), 6u);
  // W comes last, so reaching it under its right name shows that the values before it were stepped
  // over by their exact lengths.
  EXPECT_EQ(r.events.back(), "property W item 0 plain 1");
  EXPECT_TRUE(Converts(s));
}

TEST(FormNames, AnEventThatSaysNoStopsTheWalk) {
  const std::string stream = streaming::ObjectTextToBinary(kEveryKind);
  Recorder r;
  r.stopAfter = 3;
  EXPECT_EQ(streaming::WalkFormNames(stream, r), TFormWalk::Stopped);
  // The object, Small and Mid: nothing is reported after the no.
  EXPECT_EQ(r.events.size(), 3u);
}

TEST(FormNames, EveryTruncatedStreamIsADoubtAndFailsToConvert) {
  const std::string stream = streaming::ObjectTextToBinary(kEveryKind);
  // Starts with the empty stream and ends one byte short of the whole, where only the closing list
  // end is lost.
  for (std::size_t n = 0; n < stream.size(); ++n) {
    const std::string_view cut(stream.data(), n);
    EXPECT_EQ(Walk(cut), TFormWalk::Doubt) << n;
    EXPECT_FALSE(Converts(cut)) << n;
  }
}

// Each byte changed to values that matter to the walk (tags, list ends, prefixes, lengths):
// where the walk goes through, the conversion must take the stream too.
TEST(FormNames, AStreamWalkedWholeAlwaysConverts) {
  const std::string stream = streaming::ObjectTextToBinary(kEveryKind);
  const unsigned char values[] = {0x00, 0x01, 0x02, 0x05, 0x06, 0x07, 0x0A, 0x0B, 0x0E, 0x11,
                                  0x12, 0x14, 0x15, 0x16, 0x30, 0x7F, 0x80, 0xF3, 0xFF};
  int whole = 0, doubts = 0;
  // Where the new value equals the byte already there, the stream is unchanged and must still pass
  // both ways.
  for (std::size_t at = 0; at < stream.size(); ++at)
    for (unsigned char v : values) {
      std::string changed = stream;
      changed[at] = static_cast<char>(v);
      for (const auto encoding : {streaming::TextEncoding::Ansi, streaming::TextEncoding::Utf8}) {
        const streaming::TextStyle style{streaming::TextLayout::Designer, encoding, "\r\n"};
        if (Walk(changed, style) == TFormWalk::Whole) {
          ++whole;
          // The check goes one way only: a walk may doubt a stream that would convert, but must
          // not pass one that would not.
          EXPECT_TRUE(Converts(changed, style)) << "byte " << at << " = " << int(v);
        } else {
          ++doubts;
        }
      }
    }
  // These floors keep the test from passing empty, as it would if the walk doubted every changed
  // stream.
  EXPECT_GT(whole, 100);
  EXPECT_GT(doubts, 100);
}

// Wraps property bytes in a form F of class TForm and adds the two list ends, so a case spells out
// only the part under test. With no properties the result is 14 bytes.
std::string Stream(std::string_view properties) {
  return "TPF0" +
         std::string(
             "\x05TForm\x01"
             "F") +
         std::string(properties) + std::string("\x00\x00", 2);
}

TEST(FormNames, WhatTheConversionRefusesIsADoubt) {
  std::string deep =
      "\x01"
      "D";
  // Each 0x01 opens a list and each zero closes one. The 600 are balanced, so depth is the only
  // thing to refuse.
  for (int i = 0; i < 600; ++i) deep += '\x01';
  deep += std::string(600, '\x00');
  // Low byte first: the top bytes 7F F8 set every exponent bit and a fraction bit.
  const unsigned char nan[] = {0, 0, 0, 0, 0, 0, 0xF8, 0x7F};
  const unsigned char unnormal[] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x3F};  // the integer bit clear
  struct Case {
    const char* what;
    std::string stream;
  };
  // Lengths past the end claim far more than follows: 65535 bytes where "ab" and the list ends
  // remain, or 0x80000000 wide characters, whose size in bytes would wrap to 0 in 32 bits. The
  // child position has prefix 0xF2, which announces a position, followed by tag 0x08 instead of an
  // integer. The collection item gives its index 5 and then 0x08 where its property list should
  // open.
  const Case cases[] = {
      {"an unknown tag", Stream(std::string("\x01"
                                            "A") +
                                '\x16')},
      {"a property name that is no identifier", Stream(std::string("\x04"
                                                                   "1abc") +
                                                       '\x08')},
      {"a property name with a blank", Stream(std::string("\x03"
                                                          "a b") +
                                              '\x08')},
      {"an empty class name", "TPF0" + std::string("\x00\x01"
                                                   "F\x00\x00",
                                                   5)},
      {"an identifier value that is none", Stream(std::string("\x01"
                                                              "A\x07\x02"
                                                              "1x"))},
      {"an identifier value the text reads as a keyword", Stream(std::string("\x01"
                                                                             "A\x07\x03"
                                                                             "End"))},
      {"Null in a list", Stream(std::string("\x01"
                                            "A\x01\x07\x04"
                                            "null",
                                            8) +
                                '\x00')},
      {"a set element that is none", Stream(std::string("\x01"
                                                        "A\x0B\x02"
                                                        "a-\x00",
                                                        7))},
      {"a NaN double", Stream(std::string("\x01"
                                          "A\x15") +
                              std::string(reinterpret_cast<const char*>(nan), 8))},
      {"an infinite single", Stream(std::string("\x01"
                                                "A\x0F") +
                                    std::string("\x00\x00\x80\x7F", 4))},
      {"an unnormal extended", Stream(std::string("\x01"
                                                  "A\x05") +
                                      std::string(reinterpret_cast<const char*>(unnormal), 10))},
      {"a long string past the end", Stream(std::string("\x01"
                                                        "A\x0C") +
                                            std::string("\xFF\xFF\x00\x00", 4) + "ab")},
      {"a wide string past the end", Stream(std::string("\x01"
                                                        "A\x12") +
                                            std::string("\x00\x00\x00\x80", 4))},
      {"a binary value past the end", Stream(std::string("\x01"
                                                         "A\x0A") +
                                             std::string("\x10\x00\x00\x00", 4))},
      {"a child position that is no integer", "TPF0" + std::string("\xF2\x08\x05TForm\x01"
                                                                   "F\x00\x00",
                                                                   12)},
      {"a collection item without its list", Stream(std::string("\x01"
                                                                "C\x0E\x02\x05\x08\x00\x00",
                                                                8))},
      {"lists nested deeper than the bound", Stream(deep)},
      {"bytes after the root", Stream("") + "x"},
      {"no signature", "TPF1" + Stream("").substr(4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Walk(c.stream), TFormWalk::Doubt) << c.what;
    // Asked as well as the walk, so a case the conversion began to accept would show up here.
    EXPECT_FALSE(Converts(c.stream)) << c.what;
  }
}

TEST(FormNames, AUtf8FormsStringsMustBeUtf8) {
  // C3 opens a two-byte UTF-8 sequence, but "(" cannot continue it. As code page text they are
  // simply two characters, so the default style takes the same stream.
  const std::string stream =
      Stream(std::string("\x01"
                         "A\x06\x02"
                         "\xC3(",
                         6));
  const streaming::TextStyle utf8{streaming::TextLayout::Designer, streaming::TextEncoding::Utf8, "\r\n"};
  EXPECT_EQ(Walk(stream), TFormWalk::Whole);
  EXPECT_TRUE(Converts(stream));
  EXPECT_EQ(Walk(stream, utf8), TFormWalk::Doubt);
  EXPECT_FALSE(Converts(stream, utf8));
  // The same length and lead byte, now with a valid continuation: C3 A9 is one character.
  const std::string good =
      Stream(std::string("\x01"
                         "A\x06\x02"
                         "\xC3\xA9",
                         6));
  EXPECT_EQ(Walk(good, utf8), TFormWalk::Whole);
  EXPECT_TRUE(Converts(good, utf8));
}

// Lists of one-byte items nested deep expand the most: past the conversion's bound on the text,
// the walk doubts before the conversion raises.
TEST(FormNames, TextBeyondTheConversionsBoundIsADoubt) {
  std::string deep =
      "\x01"
      "D";
  // 400 levels stay within the nesting bound, as the last checks show, so only the size of the
  // text can be refused.
  for (int i = 0; i < 400; ++i) deep += '\x01';
  // Each one-byte item becomes a line of its own, indented by its depth. At two blanks a level,
  // 2000 items make about 1.6 million blanks from a stream of 2816 bytes.
  deep += std::string(2000, '\x08');
  deep += std::string(400, '\x00');
  const std::string stream = Stream(deep);
  const streaming::TextLimits tight{64, 1024, std::uint64_t{1} << 30};
  EXPECT_FALSE(Converts(stream, {}, tight));
  EXPECT_EQ(Walk(stream, {}, tight), TFormWalk::Doubt);
  // The same stream within the default bounds: both take it.
  EXPECT_TRUE(Converts(stream));
  // Shows that the doubt above came from the tight limits and not from the stream itself.
  EXPECT_EQ(Walk(stream), TFormWalk::Whole);
}

}  // namespace
