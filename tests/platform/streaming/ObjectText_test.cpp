#include "platform/streaming/ObjectText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Writer.h"
#include "tests/support/TestSupport.h"

using namespace streaming;

namespace {

// Builds a string from byte values, zeros included, which a plain literal turned into a
// std::string would stop at. Values above 127 go through the cast to char and keep their bits.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// "TPF0", object A: T with one property P whose value `write` writes.
std::string streamWithValue(const std::function<void(TWriter&)>& write) {
  // The layout is fixed, and the error tests count on it: signature at bytes 0 to 3, class name at
  // 4 and 5, object name at 6 and 7, property name at 8 and 9, value from byte 10. Each name takes
  // a length byte and one letter.
  TMemoryStream m;
  {
    // The inner scope ends the writer's life before the bytes are taken from the stream, so
    // nothing it still does on destruction can come too late.
    TWriter w(m);
    w.WriteSignature();
    w.WriteStr("T");
    w.WriteStr("A");
    w.WriteStr("P");
    write(w);
    // Two ends are needed: the first closes the property list, the second the list of child
    // objects. Each is one zero byte.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  return m.Bytes();
}

std::string textWithValue(const std::string& value) {
  return "object A: T\r\n  P = " + value + "\r\nend\r\n";
}

}  // namespace

TEST(ObjectText, ValuesTheTextCannotTellApart) {
  struct Case {
    const char* what;
    std::function<void(TWriter&)> write;
    std::string text;
    std::function<void(TWriter&)> writeBack;
  };
  const Case cases[] = {
      {"wide string within 8 bits", [](TWriter& w) { w.WriteWideString(u"Cant\u00F9"); }, "'Cant'#249",
       [](TWriter& w) { w.WriteString("Cant\xF9"); }},
      {"UTF-8 string", [](TWriter& w) { w.WriteUTF8String("\xE2\x80\xA6!"); }, "#8230'!'",
       [](TWriter& w) { w.WriteWideString(u"\u2026!"); }},
      {"double", [](TWriter& w) { w.WriteDouble(0.1); }, "0.10000000000000000555",
       [](TWriter& w) { w.WriteFloat(static_cast<long double>(0.1)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = ObjectBinaryToText(streamWithValue(c.write));
    EXPECT_EQ(text, textWithValue(c.text));
    EXPECT_EQ(ObjectTextToBinary(text), streamWithValue(c.writeBack));
  }
}

TEST(ObjectText, EveryFloatComesBackBitForBit) {
  // The seed is fixed, so each run tries the same values and a failure can be repeated.
  std::mt19937_64 rng(20261220);
  std::vector<unsigned char> ext;
  // ASSERT_EQ leaves only this lambda, not the test, so the loops below go on after a failure. The
  // text is printed because the bytes alone would not show which number it was.
  auto check = [](const std::string& stream) {
    std::string text = ObjectBinaryToText(stream);
    ASSERT_EQ(ObjectTextToBinary(text), stream) << text;
  };
  for (int i = 0; i < 3000; ++i) {
    std::uint64_t bits = rng();
    // Extended: any mantissa with its integer bit, exponents over the whole range.
    unsigned char b[10];
    // The top bit of the mantissa is the explicit integer bit of an Extended. With a nonzero
    // exponent and that bit clear the value would be an unnormal, which the conversion to text
    // refuses.
    std::uint64_t mantissa = bits | 0x8000000000000000ULL;
    // The remainder plus one runs from 1 to 0x7FFE, which leaves out 0 (denormals, tried further
    // down) and 0x7FFF (infinities and not-a-number, which no text can hold). Odd rounds set the
    // sign bit.
    std::uint16_t exponent = static_cast<std::uint16_t>(1 + rng() % 0x7FFE) | (i % 2 ? 0x8000 : 0);
    // Random exponents over the whole range are nearly all huge or tiny, so every third round
    // takes one from 40 below to 39 above the bias 0x3FFF. That gives positive values from 2^-40
    // to just under 2^40, where text without an exponent is tried as well.
    if (i % 3 == 0) exponent = static_cast<std::uint16_t>(0x3FFF + static_cast<int>(rng() % 80) - 40);
    // Mantissa first, then sign and exponent: the ten bytes of an Extended in little-endian order,
    // which holds as long as the host is little-endian too.
    std::memcpy(b, &mantissa, 8);
    std::memcpy(b + 8, &exponent, 2);
    check(streamWithValue([&](TWriter& w) { w.WriteExtendedBytes(b); }));
    double d;
    // The same random bits are read as a double, so its exponents spread over the full range.
    // Infinities and not-a-number are skipped, as they have no text.
    std::memcpy(&d, &bits, 8);
    if (std::isfinite(d)) {
      check(streamWithValue([&](TWriter& w) { w.WriteFloat(static_cast<long double>(d)); }));
      check(streamWithValue([&](TWriter& w) { w.WriteDate(d); }));
    }
    float f;
    // The shift takes bits 7 to 38 of the random number, so the float's sign and exponent do not
    // come from the same top bits as the double's.
    std::uint32_t fb = static_cast<std::uint32_t>(bits >> 7);
    std::memcpy(&f, &fb, 4);
    if (std::isfinite(f)) check(streamWithValue([&](TWriter& w) { w.WriteSingle(f); }));
    // A currency value is a scaled 64-bit integer, so unlike the floats above no bit pattern has
    // to be left out.
    check(streamWithValue([&](TWriter& w) { w.WriteCurrency(static_cast<std::int64_t>(bits)); }));
  }
  // Denormals, zeros and the ends of the ranges.
  for (double d :
       {4.9e-324, -2.2250738585072014e-308, 0.0, -0.0, 1.7976931348623157e308, 1e-5, 123456.789e10})
    check(streamWithValue([&](TWriter& w) { w.WriteFloat(static_cast<long double>(d)); }));
  // The smallest denormal, the largest finite single, and a negative zero, whose sign the text has
  // to carry for the bytes to match.
  for (float f : {1e-45f, 3.4028235e38f, -0.0f})
    check(streamWithValue([&](TWriter& w) { w.WriteSingle(f); }));
  // INT64_MIN has no positive counterpart in 64 bits, so code that negates first and prints digits
  // afterwards would break on it.
  for (std::int64_t c : {INT64_MIN, INT64_MAX, std::int64_t(0)})
    check(streamWithValue([&](TWriter& w) { w.WriteCurrency(c); }));
  unsigned char smallest[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // Extended denormal
  check(streamWithValue([&](TWriter& w) { w.WriteExtendedBytes(smallest); }));
}

// An Extended that is the nearest one to a short decimal but no widened double: its short
// text would read as the double, so it needs digits beyond the 21st to come back.
TEST(ObjectText, ExtendedNearestToAShortDecimalComesBack) {
  for (long double v : {1.2345L, 1.1L, -7.77L, 123.456L, 0.001L, 1e25L, 3e-30L}) {
    SCOPED_TRACE(static_cast<double>(v));
    const std::string stream = streamWithValue([&](TWriter& w) { w.WriteFloat(v); });
    const std::string text = ObjectBinaryToText(stream);
    EXPECT_EQ(ObjectTextToBinary(text), stream) << text;
  }
  // Found by fuzzing: the nearest Extended of a short decimal; it reads back from the
  // designer's layout.
  const std::string text = fwtest::readFile(fwtest::fixture("streaming/extended-nearest-short-decimal.txt"));
  const std::string stream = ObjectTextToBinary(text);
  EXPECT_EQ(ObjectBinaryToText(stream), "object A: T\r\n  C = 1.234500000000000000\r\nend\r\n");
  EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(stream)), stream);
}

// A class name of 240 to 255 bytes starts with a length byte that a reader takes for the
// object's prefix, so the writer puts an empty prefix before it.
TEST(ObjectText, ClassNamesWhoseLengthByteLooksLikeAPrefix) {
  // 239 (0xEF) is the last length that needs no prefix, 240 (0xF0) the first that does, and 255
  // the most one length byte can hold.
  for (std::size_t length : {239u, 240u, 244u, 255u}) {
    SCOPED_TRACE(length);
    const std::string text = "object A: T" + std::string(length - 1, 'x') + "\r\nend\r\n";
    const std::string stream = ObjectTextToBinary(text);
    // Byte 4 is the first after the signature. At length 239 it is the length byte 0xEF; at 244
    // and 255 it must be the empty prefix 0xF0. At 240 the length byte is 0xF0 as well, so there
    // it is the text comparison below that tells whether the prefix was written.
    EXPECT_EQ(stream[4] == '\xF0', length >= 240);
    EXPECT_EQ(ObjectBinaryToText(stream), text);
  }
  // Found by fuzzing: this text gave a stream that did not read.
  const std::string found = fwtest::readFile(fwtest::fixture("streaming/class-name-of-244-bytes.txt"));
  const std::string stream = ObjectTextToBinary(found);
  EXPECT_EQ(ObjectTextToBinary(ObjectBinaryToText(stream)), stream);
}

// Names the text cannot give back unchanged are refused when reading the binary, instead
// of being written out and read back as other names.
TEST(ObjectText, NamesThatAreNoIdentifiersAreRefused) {
  // The offset in each message is that of the name's length byte, not of the bad character. In the
  // first case the letter at byte 9 is replaced and the error names byte 8. Streams given as
  // literals pass their length because they hold zero bytes, and are split before the A because a
  // hex escape would otherwise swallow it as one more digit.
  const struct {
    const char* what;
    std::string stream;
    const char* message;
  } cases[] = {
      {"control byte in a property name",
       streamWithValue([](TWriter& w) { w.WriteInteger(1); }).replace(9, 1, "\x03"),
       "Stream read error at byte 8: a property name is no identifier"},
      {"blank in a class name",
       std::string("TPF0\x03T x\x01"
                   "A\0\0",
                   11),
       "Stream read error at byte 4: the class name is no identifier"},
      {"empty class name",
       std::string("TPF0\0\x01"
                   "A\0\0",
                   9),
       "Stream read error at byte 4: the class name is no identifier"},
      {"digit first in an object name",
       std::string("TPF0\x01T\x02"
                   "1A\0\0",
                   11),
       "Stream read error at byte 6: the object name is no identifier"},
      {"dot at the end of an identifier value", streamWithValue([](TWriter& w) { w.WriteIdent("DmMain."); }),
       "Stream read error at byte 11: an identifier value is no identifier"},
      {"blank in a set element", streamWithValue([](TWriter& w) {
         // The set's tag is at byte 10 and "ak" takes bytes 11 to 13, so the element with the
         // blank starts at byte 14.
         w.WriteSet({"ak", "b c"});
       }),
       "Stream read error at byte 14: a set element is no identifier"},
      {"found by fuzzing", fwtest::readFile(fwtest::fixture("streaming/property-name-with-control-byte.bin")),
       "Stream read error at byte 21: a property name is no identifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW_MSG(ObjectBinaryToText(c.stream), rtl::EReadError, c.message);
  }
  // Dotted names, keywords and bytes above 127 stay readable.
  const std::string text = "object A: T\r\n  Font.Name = DmMain.Db1\r\n  end = [a_1, \xE9t\xE9]\r\nend\r\n";
  // This keeps the check from growing too strict: a dotted property name, a dotted identifier
  // value, a property called `end` and set elements with bytes above 127 must all pass in both
  // directions.
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
}

// Null is stored as 00, the end of a list, so a list cannot hold it; elsewhere it stays.
TEST(ObjectText, NullIsNoListItem) {
  EXPECT_THROW_MSG(ObjectTextToBinary(textWithValue("(\r\n    1\r\n    null)")), rtl::EReadError,
                   "Line 4: Null cannot be a list item");
  // Found by fuzzing: this text gave a stream that did not read.
  EXPECT_THROW_MSG(ObjectTextToBinary(fwtest::readFile(fwtest::fixture("streaming/null-in-a-list.txt"))),
                   rtl::EReadError, "Line 3: Null cannot be a list item");
  const std::string text = textWithValue("Null");
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
}

// Floats are written in the designer's layout where that reads back to the same bits, and
// with as many digits as it takes otherwise; a text reads as the nearest Extended, so a
// widened double or single takes more than 16 digits.
TEST(ObjectText, FloatTextOfTheDesigner) {
  struct Case {
    long double value;
    const char* text;
  };
  const Case cases[] = {
      {0.645603275464964100L, "0.645603275464964100"},
      {static_cast<long double>(0.6456032754649641), "0.64560327546496409923"},
      {static_cast<long double>(static_cast<float>(0.544)), "0.5440000295639038086"},
      {100.0L, "100.000000000000000000"},
      {static_cast<long double>(1.5e20), "1.5E20"},
      {1e-20L, "1E-20"},
      {static_cast<long double>(1e-20), "9.9999999999999994515E-21"},
      {-2.5e-7L, "-2.5E-7"},
      {static_cast<long double>(-2.5e-7), "-2.4999999999999998869E-7"},
      {0.00001234L, "0.000012340000000000"},
      {static_cast<long double>(0.001234), "0.0012340000000000000708"},
      {0.1L, "0.100000000000000000"},
  };
  for (const auto& c : cases) {
    const std::string stream = streamWithValue([&](TWriter& w) { w.WriteFloat(c.value); });
    EXPECT_EQ(ObjectBinaryToText(stream), textWithValue(c.text));
    EXPECT_EQ(ObjectTextToBinary(textWithValue(c.text)), stream) << c.text;
  }
}

// A decimal text is the nearest Extended to it, never a double widened: 15 or 16 digits a
// double would show the same way give the Extended's own bits.
TEST(ObjectText, DecimalTextIsTheNearestExtended) {
  const char* texts[] = {"0.925837488422985",
                         "0.925837488422985000",
                         "0.420905185186711600",
                         "0.1",
                         "41488.4481893519",
                         "1.5E-300",
                         "-7.25",
                         "1.23456789012345678901234E23"};
  for (const char* text : texts) {
    const long double nearest = std::strtold(text, nullptr);
    EXPECT_EQ(ObjectTextToBinary(textWithValue(text)),
              streamWithValue([&](TWriter& w) { w.WriteFloat(nearest); }))
        << text;
  }
  // A value a real form held: its nearest Extended is no widened double.
  EXPECT_NE(std::strtold("0.925837488422985", nullptr),
            static_cast<long double>(std::strtod("0.925837488422985", nullptr)));
}

TEST(ObjectText, BinaryErrorsNameTheByteOffset) {
  // 14 bytes long: tag and value of the integer at bytes 10 and 11, then the two list ends at 12
  // and 13. The cuts and additions below are counted from this.
  std::string ok = streamWithValue([](TWriter& w) { w.WriteInteger(1); });
  std::string deep = "TPF0";
  // Each round adds a class name, an empty object name and the end of an empty property list, so
  // the next object is a child of this one. At four bytes a level the 501st object starts at 4 +
  // 500 * 4 = 2004, the offset in the message.
  for (int i = 0; i < 501; ++i) deep += bytes({1, 'T', 0, 0});
  // The object itself counts as one level, so the 500th list is already too deep. The first list
  // begins at byte 10, and the 500th at 10 + 499 = 509.
  std::string deepList = streamWithValue([](TWriter& w) {
    for (int i = 0; i < 501; ++i) w.WriteListBegin();
  });
  // Both arrays are little-endian. The first has the exponent 0x7FFF and a nonzero fraction, which
  // is not a number; the second has an ordinary exponent but a clear integer bit (top mantissa
  // byte 0x40), which is an unnormal.
  unsigned char nan[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
  unsigned char unnormal[10] = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};
  struct Case {
    const char* what;
    std::string data;
    std::string message;
  };
  // For a stream that ends too soon the offset is where the next byte was wanted; for a bad value
  // it is the value's tag at byte 10, even when the length after the tag is at fault.
  const Case cases[] = {
      {"no signature", "TPF1" + ok.substr(4),
       "Stream read error at byte 0: invalid stream format (no TPF0 signature)"},
      {"cut in a value", ok.substr(0, ok.size() - 3),
       "Stream read error at byte 11: unexpected end of stream"},
      {"cut after the properties", ok.substr(0, ok.size() - 1),
       "Stream read error at byte 13: unexpected end of stream"},
      {"unknown tag", "TPF0" + bytes({1, 'T', 1, 'A', 1, 'P', 0x2A, 0, 0}),
       "Stream read error at byte 10: unknown value tag 0x2A"},
      {"length past the end", "TPF0" + bytes({1, 'T', 1, 'A', 1, 'P', 0x0C, 0x10, 0, 0, 0, 'a', 0, 0}),
       "Stream read error at byte 10: length 16 runs past the end of the stream"},
      {"objects nested too deep", deep, "Stream read error at byte 2004: nested deeper than 500 levels"},
      {"lists nested too deep", deepList, "Stream read error at byte 509: nested deeper than 500 levels"},
      {"not a number", streamWithValue([&](TWriter& w) { w.WriteExtendedBytes(nan); }),
       "Stream read error at byte 10: a float that no text can hold (not a number, infinite or invalid)"},
      {"unnormal", streamWithValue([&](TWriter& w) { w.WriteExtendedBytes(unnormal); }),
       "Stream read error at byte 10: a float that no text can hold (not a number, infinite or invalid)"},
      {"bytes after the root", ok + "xy",
       "Stream read error at byte 14: 2 bytes after the end of the root object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW_MSG(ObjectBinaryToText(c.data), rtl::EReadError, c.message);
  }
}

TEST(ObjectText, TextErrorsNameTheLineAndToken) {
  std::string deep = "object A: T\r\n  P = " + std::string(501, '(') + "\r\nend\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"text after the root", "object A: T\r\nend\r\nobject B: T\r\nend\r\n",
       "Line 3: text after the end of the root object: 'object'"},
      {"no object", "\r\n  Left = 1\r\n", "Line 2: expected 'object', 'inherited' or 'inline', found 'Left'"},
      {"empty text", "", "Line 1: expected 'object', 'inherited' or 'inline', found end of text"},
      {"missing equals", "object A: T\r\n  Left 1\r\nend", "Line 2: expected '=', found '1'"},
      {"bare key line", "object A: T\r\n  Left =\r\nend\r\n", "Line 3: expected a value, found 'end'"},
      {"unterminated string", "object A: T\r\n  S = 'abc\r\nend", "Line 2: unterminated string"},
      {"unterminated list", "object A: T\r\n  L = (\r\n    1\r\n",
       "Line 4: expected a value, found end of text"},
      {"unterminated binary", "object A: T\r\n  B = {0A\r\n", "Line 3: unterminated binary value"},
      {"odd hex digits", "object A: T\r\n  B = {0A0}\r\nend",
       "Line 2: odd number of hexadecimal digits in binary value"},
      {"bad hex digit", "object A: T\r\n  B = {0G}\r\nend",
       "Line 2: expected hexadecimal digits or '}', found 'G'"},
      {"missing end", "object A: T\r\n  Left = 1\r\n",
       "Line 3: expected a property name, 'object' or 'end', found end of text"},
      {"integer too large", "object A: T\r\n  I = 99999999999999999999\r\nend",
       "Line 2: integer out of range: '99999999999999999999'"},
      {"float too large", "object A: T\r\n  F = 1E5000\r\nend", "Line 2: number out of range: '1E5000'"},
      {"single too large", "object A: T\r\n  F = 1E40s\r\nend", "Line 2: number out of range: '1E40s'"},
      {"character code too large", "object A: T\r\n  S = #70000\r\nend",
       "Line 2: character code out of range in '#70000'"},
      {"plus without string", "object A: T\r\n  S = 'a' +\r\n  end",
       "Line 3: expected a string after '+', found 'end'"},
      {"set element", "object A: T\r\n  S = [a, 1]\r\nend", "Line 2: expected a set element, found '1'"},
      {"item keyword", "object A: T\r\n  C = <\r\n    thing\r\n  >\r\nend",
       "Line 3: expected 'item' or '>', found 'thing'"},
      {"nesting", deep, "Line 2: nested deeper than 500 levels"},
      {"number glued to letters", "object A: T\r\n  I = 12px\r\nend", "Line 2: invalid number '12px'"},
      {"NUL in text", std::string("object A: T\r\n\0", 14), "Line 2: unexpected character #0"},
      {"cut UTF-8 after a byte order mark", "\xEF\xBB\xBFobject A: T\r\n  S = 'a\xC3'\r\nend",
       "Line 2: malformed UTF-8 in a string (byte 195)"},
      {"lone continuation byte after a byte order mark", "\xEF\xBB\xBFobject A: T\r\n  S = '\x80'\r\nend",
       "Line 2: malformed UTF-8 in a string (byte 128)"},
      {"encoded surrogate after a byte order mark", "\xEF\xBB\xBFobject A: T\r\n  S = '\xED\xA0\x80'\r\nend",
       "Line 2: malformed UTF-8 in a string (byte 237)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW_MSG(ObjectTextToBinary(c.text), rtl::EReadError, c.message);
  }
}

// After a UTF-8 byte order mark a quoted run holds characters, not bytes; without it each
// byte is a character of its own.
TEST(ObjectText, ByteOrderMarkMakesTheTextUtf8) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string text;
    std::function<void(TWriter&)> write;
  };
  const Case cases[] = {
      {"characters within 8 bits stay an 8-bit string", bom + "'Caf\xC3\xA9'",
       [](TWriter& w) { w.WriteString("Caf\xE9"); }},
      {"a character beyond 8 bits makes a wide string", bom + "'x\xE2\x80\xA6'#33",
       [](TWriter& w) { w.WriteWideString(u"x\u2026!"); }},
      {"beyond the basic plane: a surrogate pair", bom + "'\xF0\x9F\x98\x80'",
       [](TWriter& w) { w.WriteWideString(u"\U0001F600"); }},
      {"a wide chunk joined to 8-bit ones", bom + "'ab' +\r\n    '\xE2\x80\xA6' +\r\n    'c'",
       [](TWriter& w) { w.WriteWideString(u"ab\u2026c"); }},
      {"a doubled apostrophe next to UTF-8", bom + "'\xC3\xA9''s'",
       [](TWriter& w) { w.WriteString("\xE9's"); }},
      {"without the mark every byte is a character", "'Caf\xC3\xA9'",
       [](TWriter& w) { w.WriteString("Caf\xC3\xA9"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    if (text.rfind(bom, 0) == 0)
      text.insert(bom.size(), "object A: T\r\n  P = ");
    else
      text.insert(0, "object A: T\r\n  P = ");
    text += "\r\nend\r\n";
    EXPECT_EQ(ObjectTextToBinary(text), streamWithValue(c.write));
  }
  // The mark itself is no part of the form: the text written back has none.
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(bom + "object A: T\r\nend\r\n")), "object A: T\r\nend\r\n");
}

TEST(ObjectText, ReadsLfAndCrLineEndsAndCountsLines) {
  // LF, CR and CR LF each end a line, and the last line needs no end at all; none of this may show
  // in the binary.
  EXPECT_EQ(ObjectTextToBinary("object A: T\n  I = 1\rend"),
            ObjectTextToBinary("object A: T\r\n  I = 1\r\nend\r\n"));
  EXPECT_THROW_MSG(ObjectTextToBinary("object A: T\n\r\n\r  I 1\nend"), rtl::EReadError,
                   "Line 4: expected '=', found '1'");
}

TEST(ObjectText, KeywordsAsPropertyNames) {
  // A property may be called like a keyword; the "=" tells them apart.
  std::string text = "object A: T\r\n  object = 1\r\n  End = 2\r\nend\r\n";
  std::string binary = ObjectTextToBinary(text);
  // 6 and 3 are the lengths of the names, and each value is the integer tag 2 followed by the
  // number. The names keep their spelling, with no trace of being keywords.
  EXPECT_EQ(binary,
            "TPF0" + bytes({1, 'T', 1, 'A', 6}) + "object" + bytes({2, 1, 3}) + "End" + bytes({2, 2, 0, 0}));
  EXPECT_EQ(ObjectBinaryToText(binary), text);
}

TEST(Resource, HeaderIsBuiltFromTheRootClassAndTheStreamLength) {
  std::string text = "object Form1: TForm1_x\r\n  Tag = 1\r\nend\r\n";
  std::string stream = ObjectTextToBinary(text);
  std::string file = TextToResource(text);
  // The resource name is the class name in capitals, not the object's name, and ends with a zero
  // byte. Two flag bytes and the stream length follow, the length in four bytes with the lowest
  // first. Writing the length into the first of them is enough here because this stream has only
  // 27 bytes.
  EXPECT_EQ(file, bytes({0xFF, 0x0A, 0}) + "TFORM1_X" +
                      bytes({0, 0x30, 0x10, static_cast<int>(stream.size()), 0, 0, 0}) + stream);
  EXPECT_EQ(ResourceToText(file), text);
}

TEST(Resource, ReadingChecksOnlyTheMarkerAndTheType) {
  std::string stream = ObjectTextToBinary("object A: T\r\nend");
  // Name, flags and size are skipped, whatever they hold.
  std::string odd =
      bytes({0xFF, 0x0A, 0}) + "whatever" + bytes({0, 0x12, 0x34, 0xEE, 0xEE, 0xEE, 0xEE}) + stream;
  EXPECT_EQ(ResourceToText(odd), "object A: T\r\nend\r\n");
  struct Case {
    std::string data;
    std::string message;
  };
  // Offsets count from the start of the file, header included: in the last case the header takes
  // 11 bytes, so the bad signature is reported at byte 11. In the third the name has no closing
  // zero, and the data ends at byte 5 while looking for it.
  const Case cases[] = {
      {stream, "Stream read error at byte 0: not a form file (resource header FF 0A 00 expected)"},
      {bytes({0xFF, 0x0B, 0, 'A', 0, 0x30, 0x10, 0, 0, 0, 0}) + stream,
       "Stream read error at byte 0: not a form file (resource header FF 0A 00 expected)"},
      {bytes({0xFF, 0x0A, 0, 'A', 'B'}), "Stream read error at byte 5: unexpected end of stream"},
      {bytes({0xFF, 0x0A, 0, 'A', 0, 0x30, 0x10, 4, 0, 0, 0}) + "TPF9",
       "Stream read error at byte 11: invalid stream format (no TPF0 signature)"},
  };
  for (const auto& c : cases) EXPECT_THROW_MSG(ResourceToText(c.data), rtl::EReadError, c.message);
}

TEST(Resource, NothingIsWrittenOnFailure) {
  // `Left` is valid and comes before the error, so a converter that wrote as it read would already
  // have put bytes into `out`.
  TMemoryStream in(std::string("object A: T\r\n  Left = 1\r\n  Top = \r\nend\r\n"));
  TMemoryStream out;
  EXPECT_THROW(TextToResource(in, out), rtl::EReadError);
  EXPECT_EQ(out.Size(), 0);
  std::string good = TextToResource("object A: T\r\n  S = 'some text'\r\nend");
  // Dropping four bytes removes both list ends and the last two letters of the string, so the
  // header and the start of the object still read well before the failure.
  TMemoryStream cut(good.substr(0, good.size() - 4));
  EXPECT_THROW(ResourceToText(cut, out), rtl::EReadError);
  EXPECT_EQ(out.Size(), 0);
  // The same `out` served both failed calls, so an exact match after this one also shows that they
  // left neither bytes nor a moved position behind.
  TMemoryStream whole(good);
  ResourceToText(whole, out);
  EXPECT_EQ(out.Bytes(), "object A: T\r\n  S = 'some text'\r\nend\r\n");
}

TEST(Resource, ObjectStreamIsReadFromThePositionAndLeftAfterTheObject) {
  std::string stream = ObjectTextToBinary("object A: T\r\nend");
  // Bytes on both sides of the object show that reading starts at the current position and stops
  // at the object's own end. The overload that takes a string refuses trailing bytes, whereas this
  // one leaves them for the caller.
  TMemoryStream in("xx" + stream + "rest");
  in.SetPosition(2);
  TMemoryStream out;
  ObjectBinaryToText(in, out);
  EXPECT_EQ(out.Bytes(), "object A: T\r\nend\r\n");
  // The object has 10 bytes, so the position must be 12, right before "rest"; a reader that
  // fetched ahead would have to set it back.
  EXPECT_EQ(in.Position(), static_cast<std::int64_t>(2 + stream.size()));
}

// A UTF-8 form (the .lfm designer's): quoted runs are UTF-8 kept as bytes in 8-bit strings;
// "#n" from 128 is a character and makes the string wide; text of such strings gives the
// same text back.
TEST(ObjectText, Utf8FormsKeepTheirStringsAsTheLfmDesignerDoes) {
  struct Case {
    const char* what;
    std::string value;
    std::function<void(TWriter&)> write;
  };
  const Case cases[] = {
      {"Cyrillic stays UTF-8 bytes", "'\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82'",
       [](TWriter& w) { w.WriteString("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"); }},
      {"CJK and an emoji, with a line break", "'\xE4\xB8\xAD\xE6\x96\x87'#13#10'\xF0\x9F\x98\x80'",
       [](TWriter& w) { w.WriteString("\xE4\xB8\xAD\xE6\x96\x87\r\n\xF0\x9F\x98\x80"); }},
      {"a character code from 128 makes the string wide",
       "'Gr'#252'\xC3\x9F"
       "e'",
       [](TWriter& w) { w.WriteWideString(u"Gr\u00FC\u00DFe"); }},
      {"a wide piece joined to UTF-8 pieces", "'\xC3\xA4' + #8364",
       [](TWriter& w) { w.WriteWideString(u"\u00E4\u20AC"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "object A: T\n  P = " + c.value + "\nend\n";
    std::string binary = ObjectTextToBinary(text, TextEncoding::Utf8);
    EXPECT_EQ(binary, streamWithValue(c.write));
    // Its text in the .lfm layout reads back to the same binary.
    std::string back = ObjectBinaryToText(binary, TextStyle{TextLayout::Lfm, TextEncoding::Utf8, "\n"});
    EXPECT_EQ(ObjectTextToBinary(back, TextEncoding::Utf8), binary) << back;
  }
  // The UTF-8 strings come back as they were written; the ANSI form would give "#208#159...".
  const std::string ru = "object A: T\n  P = '\xD0\x9F\xD1\x80\xD0\xB8'\nend\n";
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(ru, TextEncoding::Utf8),
                               TextStyle{TextLayout::Lfm, TextEncoding::Utf8, "\n"}),
            ru);
  EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(ru)),
            "object A: T\r\n  P = #208#159#209#128#208#184\r\nend\r\n");
  // The designer's layout with UTF-8 strings: raw UTF-8 inside quotes, chunks not cut inside a character.
  std::string longRu;
  for (int i = 0; i < 40; ++i) longRu += "\xD0\xAF";
  std::string t = ObjectBinaryToText(streamWithValue([&](TWriter& w) { w.WriteString(longRu); }),
                                     TextStyle{TextLayout::Designer, TextEncoding::Utf8, "\r\n"});
  EXPECT_EQ(ObjectTextToBinary(t, TextEncoding::Utf8),
            streamWithValue([&](TWriter& w) { w.WriteString(longRu); }));
  EXPECT_NE(t.find("' +\r\n"), std::string::npos) << t;
}

TEST(ObjectText, StringsThatAreNoUtf8InAUtf8FormAreErrors) {
  // In the text: the line and the byte.
  EXPECT_THROW_MSG(ObjectTextToBinary("object A: T\n  P = 'ok'\n  Q = 'Gr\xFC\xDF"
                                      "e'\nend\n",
                                      TextEncoding::Utf8),
                   rtl::EReadError, "Line 3: a string that is not valid UTF-8 (byte 252)");
  // An overlong form and a lone surrogate are no UTF-8 either.
  EXPECT_THROW(ObjectTextToBinary("object A: T\n  P = '\xC0\xAF'\nend\n", TextEncoding::Utf8),
               rtl::EReadError);
  EXPECT_THROW(ObjectTextToBinary("object A: T\n  P = '\xED\xA0\x80'\nend\n", TextEncoding::Utf8),
               rtl::EReadError);
  // In the binary: the byte where the value starts.
  std::string binary = streamWithValue([](TWriter& w) {
    w.WriteString(
        "Gr\xFC\xDF"
        "e");
  });
  try {
    ObjectBinaryToText(binary, TextStyle{TextLayout::Lfm, TextEncoding::Utf8, "\n"});
    ADD_FAILURE() << "no error";
  } catch (const rtl::EReadError& e) {
    EXPECT_STREQ(e.what(),
                 "Stream read error at byte 10: a string that is not valid UTF-8 (byte 252 at character 3)");
  }
  // The same bytes in an ANSI form are characters of the code page.
  EXPECT_NO_THROW(ObjectBinaryToText(binary));
}

// The .lfm designer's layout, as the corpus shows it, construct by construct.
TEST(ObjectText, LfmLayout) {
  const std::string text =
      "object Form1: TForm1\n"
      "  Caption = 'It''s'#9'ok'\n"
      "  Scale = 0.1\n"
      "  Ratio = 89.9999847412109\n"
      "  Whole = 1.0\n"
      "  Small = 1E-5\n"
      "  Tabs.Strings = (\n"
      "    'Red'\n"
      "    'Green'\n"
      "  )\n"
      "  Empty = (  )\n"
      "  Glyph.Data = {\n"
      "    0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20\n"
      "    2122\n"
      "  }\n"
      "  Tiny = {\n"
      "    0A\n"
      "  }\n"
      "  None = <>\n"
      "  Columns = <  \n"
      "    item\n"
      "      Title.Caption = '-'\n"
      "    end  \n"
      "    item[3]\n"
      "      Width = 4\n"
      "    end>\n"
      "  Long = '" +
      std::string(100, 'x') +
      "'\n"
      "  object B: TButton\n"
      "    Options = [a, b]\n"
      "  end\n"
      "end\n";
  const std::string binary = ObjectTextToBinary(text, TextEncoding::Utf8);
  EXPECT_EQ(ObjectBinaryToText(binary, TextStyle{TextLayout::Lfm, TextEncoding::Utf8, "\n"}), text);
  // CR LF where the form has them.
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ObjectBinaryToText(binary, TextStyle{TextLayout::Lfm, TextEncoding::Utf8, "\r\n"}), crlf);
  EXPECT_EQ(LineEndOf(crlf), "\r\n");
  EXPECT_EQ(LineEndOf(text), "\n");
  EXPECT_EQ(LineEndOf("object A: T"), "\r\n");
  // The designer's layout of the same binary with LF line ends.
  std::string designer =
      ObjectBinaryToText(binary, TextStyle{TextLayout::Designer, TextEncoding::Ansi, "\n"});
  EXPECT_EQ(designer.find('\r'), std::string::npos);
  EXPECT_NE(designer.find("  Tabs.Strings = (\n    'Red'\n    'Green')\n"), std::string::npos) << designer;
}
