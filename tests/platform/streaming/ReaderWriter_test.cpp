/*
 * Pins down the tagged binary format that TWriter produces and TReader consumes, using in-memory
 * streams. Writer cases compare the output with byte sequences spelled out by hand, then repeat
 * each value through caller-supplied buffers of several sizes. Reader tests start from writer
 * output or hand-made bytes and check the values, the bytes consumed and the error messages. The
 * writer buffers, so its finished output is examined only after a flush or after its destruction.
 */
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"
#include "tests/support/TestSupport.h"

using namespace streaming;

namespace {

std::string written(const std::function<void(TWriter&)>& write) {
  TMemoryStream m;
  {
    // The inner scope destroys the writer before the bytes are read. No callback has to flush, so
    // output still buffered reaches the stream through that destruction.
    TWriter w(m);
    write(w);
  }
  return m.Bytes();
}

// The same through a buffer of the caller's, of `size` bytes (below 16 the writer takes its own).
std::string writtenThrough(std::size_t size, const std::function<void(TWriter&)>& write) {
  // The extra last byte is a guard: it starts as 0xEE, lies just outside the size given to the
  // writer, and is checked once the writer is gone.
  std::vector<unsigned char> buffer(size + 1, 0xEE);
  TMemoryStream m;
  {
    TWriter w(m, buffer.data(), size);
    write(w);
  }
  // Nothing lands past the buffer it was given.
  EXPECT_EQ(buffer[size], 0xEE) << size;
  return m.Bytes();
}

// Takes ints so that values above 127, such as 0xFF, can be listed without a cast at each use.
// Zeros are kept as data: bytes({2, 0}) has length 2.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// The callback runs many times, against different writers and twice in a row on one writer, so it
// must produce the same bytes on each call.
struct WriteCase {
  const char* what;
  std::function<void(TWriter&)> write;
  std::string expected;
};

}  // namespace

TEST(Writer, WritesEachValueKind) {
  // These lengths sit on either side of what a one-byte count can hold: 255 gives tag 6 and one
  // length byte, 256 gives tag 0x0C and the four length bytes 0, 1, 0, 0. The cases capture both
  // strings by reference, so they must outlive the table.
  const std::string s255(255, 'a'), s256(256, 'b');
  // Integers take the narrowest signed width that fits, low byte first: 127 stays in one byte,
  // while 140 needs two and becomes 3, 0x8C, 0. Wide strings count 16-bit units, so two characters
  // are followed by four bytes, whereas UTF-8 strings count bytes. An extended float is its 64-bit
  // mantissa, then sign and exponent: 1.0 ends in 0xFF, 0x3F and -0.5 in 0xFE, 0xBF.
  const WriteCase cases[] = {
      {"int8 0", [](TWriter& w) { w.WriteInteger(0); }, bytes({2, 0})},
      {"int8 -1", [](TWriter& w) { w.WriteInteger(-1); }, bytes({2, 0xFF})},
      {"int8 127", [](TWriter& w) { w.WriteInteger(127); }, bytes({2, 0x7F})},
      {"int16 -129", [](TWriter& w) { w.WriteInteger(-129); }, bytes({3, 0x7F, 0xFF})},
      {"int16 140", [](TWriter& w) { w.WriteInteger(140); }, bytes({3, 0x8C, 0})},
      {"int32 32768", [](TWriter& w) { w.WriteInteger(32768); }, bytes({4, 0, 0x80, 0, 0})},
      {"int32 min", [](TWriter& w) { w.WriteInteger(INT32_MIN); }, bytes({4, 0, 0, 0, 0x80})},
      {"int64", [](TWriter& w) { w.WriteInteger(0x100000000LL); }, bytes({0x13, 0, 0, 0, 0, 1, 0, 0, 0})},
      {"int64 negative", [](TWriter& w) { w.WriteInteger(-2147483649LL); },
       bytes({0x13, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})},
      {"short string", [](TWriter& w) { w.WriteString("Open"); }, bytes({6, 4}) + "Open"},
      {"empty string", [](TWriter& w) { w.WriteString(""); }, bytes({6, 0})},
      {"255 bytes", [&](TWriter& w) { w.WriteString(s255); }, bytes({6, 255}) + s255},
      {"256 bytes", [&](TWriter& w) { w.WriteString(s256); }, bytes({0x0C, 0, 1, 0, 0}) + s256},
      {"wide", [](TWriter& w) { w.WriteWideString(u"A\u2026"); },
       bytes({0x12, 2, 0, 0, 0, 'A', 0, 0x26, 0x20})},
      {"utf8", [](TWriter& w) { w.WriteUTF8String("\xC3\xA9"); }, bytes({0x14, 2, 0, 0, 0, 0xC3, 0xA9})},
      {"ident", [](TWriter& w) { w.WriteIdent("clBtnFace"); }, bytes({7, 9}) + "clBtnFace"},
      {"ident true", [](TWriter& w) { w.WriteIdent("TRUE"); }, bytes({9})},
      {"ident false", [](TWriter& w) { w.WriteIdent("false"); }, bytes({8})},
      {"ident nil", [](TWriter& w) { w.WriteIdent("Nil"); }, bytes({0x0D})},
      {"ident null", [](TWriter& w) { w.WriteIdent("null"); }, bytes({0})},
      {"booleans", [](TWriter& w) { w.WriteBoolean(true), w.WriteBoolean(false); }, bytes({9, 8})},
      {"list", [](TWriter& w) { w.WriteListBegin(), w.WriteInteger(1), w.WriteListEnd(); },
       bytes({1, 2, 1, 0})},
      {"extended 1", [](TWriter& w) { w.WriteFloat(1.0L); },
       bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})},
      {"extended -0.5", [](TWriter& w) { w.WriteFloat(-0.5L); },
       bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0xBF})},
      {"single", [](TWriter& w) { w.WriteSingle(1.5f); }, bytes({0x0F, 0, 0, 0xC0, 0x3F})},
      {"double", [](TWriter& w) { w.WriteDouble(2.0); }, bytes({0x15, 0, 0, 0, 0, 0, 0, 0, 0x40})},
      {"date", [](TWriter& w) { w.WriteDate(-1.0); }, bytes({0x11, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF})},
      {"currency", [](TWriter& w) { w.WriteCurrency(12345); }, bytes({0x10, 0x39, 0x30, 0, 0, 0, 0, 0, 0})},
      {"binary", [](TWriter& w) { w.WriteBinary("\x0A\x0B"); }, bytes({0x0A, 2, 0, 0, 0, 0x0A, 0x0B})},
      {"set", [](TWriter& w) { w.WriteSet({"akLeft", "akTop"}); },
       bytes({0x0B, 6}) + "akLeft" + bytes({5}) + "akTop" + bytes({0})},
      {"empty set", [](TWriter& w) { w.WriteSet({}); }, bytes({0x0B, 0})},
      {"signature and str", [](TWriter& w) { w.WriteSignature(), w.WriteStr("TImage"), w.WriteStr(""); },
       "TPF0" + bytes({6}) + "TImage" + bytes({0})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written(c.write), c.expected) << c.what;
    // Every value across the end of a caller's buffer, wherever in the value that falls.
    for (std::size_t size : {1, 16, 17, 300})
      for (int lead = 0; lead < 20; ++lead) {
        // The lead bytes shift where the value starts. With 15 of them and a 16-byte buffer, the
        // tag of int16 140 takes the last place and its two payload bytes fall beyond the end.
        // Writing the value twice also checks that the writer carries on correctly after such a
        // split.
        auto write = [&](TWriter& w) {
          for (int i = 0; i < lead; ++i) w.WriteByte(static_cast<std::uint8_t>(i));
          c.write(w);
          c.write(w);
        };
        // The expected side uses the writer's own buffer, so this shows only that buffer size does
        // not alter the output. The bytes themselves are checked against the table above.
        EXPECT_EQ(writtenThrough(size, write), written(write)) << c.what << " through " << size << " bytes";
      }
  }
}

// A name has a single length byte, so a longer one must raise an error instead of being cut or
// having its length wrap round.
TEST(Writer, RefusesNamesLongerThan255Bytes) {
  TMemoryStream m;
  TWriter w(m);
  EXPECT_THROW_MSG(w.WriteStr(std::string(256, 'n')), rtl::EWriteError,
                   "Cannot write a name of 256 bytes (at most 255)");
  EXPECT_THROW_MSG(w.WriteIdent(std::string(300, 'n')), rtl::EWriteError,
                   "Cannot write a name of 300 bytes (at most 255)");
}

TEST(Writer, BuffersUntilFlushAndCountsPosition) {
  TMemoryStream m;
  TWriter w(m);
  w.WriteString("abc");
  // Five bytes are written (tag, length, three characters) but still held in the buffer. Position
  // counts them anyway, while the stream stays empty.
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(w.Position(), 5);
  w.FlushBuffer();
  EXPECT_EQ(m.Bytes(), bytes({6, 3}) + "abc");
  // Values larger than the buffer pass through whole.
  std::string big(10000, 'z');
  w.WriteString(big);
  w.FlushBuffer();
  // The first string takes 5 bytes, and the long one adds a tag and a four-byte length before its
  // text, which therefore starts at byte 10.
  EXPECT_EQ(m.Bytes().size(), 5u + 5u + big.size());
  EXPECT_EQ(m.Bytes().substr(10), big);
}

TEST(Reader, ReadsBackWhatTheWriterWrote) {
  // Longer than a 16-bit count can express, so the upper half of the four-byte length matters too.
  std::string big(70000, 'L');
  std::string data = written([&](TWriter& w) {
    w.WriteSignature();
    w.WriteListBegin();
    // The values sit at the edges of the integer widths: -128 and 127 still fit one byte, 128
    // needs two and -32769 needs four. The last is the largest that a 32-bit ReadInteger can
    // return.
    for (std::int64_t v : {0LL, -1LL, 127LL, -128LL, 128LL, -32769LL, 2147483647LL}) w.WriteInteger(v);
    w.WriteListEnd();
    w.WriteInteger(-5000000000LL);
    w.WriteString("short");
    w.WriteString(big);
    w.WriteWideString(u"\u0416x");
    w.WriteUTF8String("\xE2\x80\xA6");
    w.WriteIdent("alClient");
    w.WriteIdent("nil");
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    w.WriteFloat(0.1L);
    w.WriteSingle(0.25f);
    w.WriteDouble(1e300);
    w.WriteDate(45000.5);
    w.WriteCurrency(-15000);
    // The explicit length is needed because the data begins with a zero byte, which would end a
    // plain literal at once.
    w.WriteBinary(std::string("\0\1\2", 3));
    w.WriteSet({"fsBold", "fsItalic"});
    w.WriteStr("Name");
  });
  TMemoryStream m(data);
  TReader r(m);
  // Reads must follow the order of the writes, since nothing in the stream says which value is
  // meant.
  r.ReadSignature();
  r.ReadListBegin();
  std::vector<std::int32_t> ints;
  while (!r.EndOfList()) ints.push_back(r.ReadInteger());
  // EndOfList only looks at the terminator, so it still has to be consumed here before the next
  // value can be read.
  r.ReadListEnd();
  EXPECT_EQ(ints, (std::vector<std::int32_t>{0, -1, 127, -128, 128, -32769, 2147483647}));
  // Peeks at the tag without consuming it, which is why ReadInt64 can still read the whole value
  // afterwards.
  EXPECT_EQ(r.NextValue(), vaInt64);
  EXPECT_EQ(r.ReadInt64(), -5000000000LL);
  EXPECT_EQ(r.ReadString(), "short");
  EXPECT_EQ(r.ReadString(), big);
  EXPECT_EQ(r.ReadWideString(), u"\u0416x");
  // This value was written as three UTF-8 bytes. ReadWideString accepts that tag as well and
  // decodes them to one 16-bit unit.
  EXPECT_EQ(r.ReadWideString(), u"\u2026");
  EXPECT_EQ(r.ReadIdent(), "alClient");
  EXPECT_EQ(r.ReadIdent(), "nil");
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_EQ(r.ReadFloat(), 0.1L);
  EXPECT_EQ(r.ReadSingle(), 0.25f);
  EXPECT_EQ(r.ReadDouble(), 1e300);
  EXPECT_EQ(r.ReadDate(), 45000.5);
  EXPECT_EQ(r.ReadCurrency(), -15000);
  EXPECT_EQ(r.ReadBinary(), std::string("\0\1\2", 3));
  EXPECT_EQ(r.ReadSet(), (std::vector<std::string>{"fsBold", "fsItalic"}));
  EXPECT_EQ(r.ReadStr(), "Name");
  // Shows that the reads together consumed the data exactly, with nothing left over.
  EXPECT_EQ(r.Position(), static_cast<std::int64_t>(data.size()));
}

// Each byte of an 8-bit string becomes the 16-bit unit of the same value, so 0xE9 reads as U+00E9.
// The final four-byte integer must be sign-extended when read as 64 bits.
TEST(Reader, WidensEightBitStringsAndAcceptsIntegersAsFloats) {
  TMemoryStream m(bytes({6, 2, 'a', 0xE9, 2, 7, 4, 0, 0, 0, 0x80}));
  TReader r(m);
  EXPECT_EQ(r.ReadWideString(), u"a\u00E9");
  EXPECT_EQ(r.ReadFloat(), 7.0L);
  EXPECT_EQ(r.ReadInt64(), INT32_MIN);
}

// A boolean read takes one byte and does not validate it: 2 is the tag of an integer and 0x55 no
// boolean tag, yet both give false without an error.
TEST(Reader, BooleanIsAnyByteTrueOnlyForTheTrueTag) {
  TMemoryStream m(bytes({9, 8, 2, 0x55}));
  TReader r(m);
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_FALSE(r.ReadBoolean());
  EXPECT_FALSE(r.ReadBoolean());
}

TEST(Reader, LeavesTheStreamJustAfterTheLastConsumedByte) {
  TMemoryStream m(bytes({0xAA, 2, 5, 6, 1, 'x', 9, 9, 9}));
  m.SetPosition(1);
  {
    TReader r(m);
    // Position counts from the start of the stream, not from where the reader was attached.
    EXPECT_EQ(r.Position(), 1);
    EXPECT_EQ(r.ReadInteger(), 5);
    EXPECT_EQ(r.ReadString(), "x");
  }
  // Two bytes for the integer and three for the string, starting from 1, end at 6. The check waits
  // until the reader is destroyed, because a buffering reader may have taken more from the stream
  // than it handed out.
  EXPECT_EQ(m.Position(), 6);
}

TEST(Reader, SkipsValuesOfEveryKind) {
  std::string data = written([](TWriter& w) {
    w.WriteListBegin();
    w.WriteString("a");
    w.WriteListBegin();
    w.WriteFloat(1);
    w.WriteListEnd();
    w.WriteListEnd();
    // A collection holds items, each an optional integer followed by a list of properties, up to a
    // closing zero. Property names carry no tag, so a skip must know it is inside an item: the
    // length 7 of "Caption" would otherwise be taken for the identifier tag.
    w.WriteValue(vaCollection);
    w.WriteInteger(3);
    w.WriteListBegin();
    w.WriteStr("Caption");
    w.WriteString("x");
    w.WriteListEnd();
    w.WriteListBegin();
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteSet({"a"});
    w.WriteBinary("xyz");
    w.WriteWideString(u"w");
    w.WriteCurrency(1);
    w.WriteIdent("Done");
  });
  TMemoryStream m(data);
  TReader r(m);
  // Six top-level values precede the identifier: list, collection, set, binary, wide string and
  // currency. A skip that ended a byte off would make the ReadIdent below fail.
  for (int i = 0; i < 6; ++i) r.SkipValue();
  EXPECT_EQ(r.ReadIdent(), "Done");
}

// The callback may make several reads, of which the last is the one expected to throw.
struct ReadErrorCase {
  const char* what;
  std::string data;
  std::function<void(TReader&)> read;
  std::string message;
};

// A wrong type or an impossible length is reported at the value's tag, so {2, 1, 6, 0} names byte
// 2 for the second value. Running out of data is reported where the data ends: {3, 1} names byte
// 2.
TEST(Reader, ErrorsNameTheByteOffset) {
  // Lengths in messages are in bytes, so a wide count of 3 appears as 6. In the nesting case each
  // byte opens a list; the 501st, at byte 500, exceeds the limit, and the offset reported is the
  // one after it.
  const ReadErrorCase cases[] = {
      {"early end in integer", bytes({3, 1}), [](TReader& r) { r.ReadInteger(); },
       "Stream read error at byte 2: unexpected end of stream"},
      {"empty stream", "", [](TReader& r) { r.NextValue(); },
       "Stream read error at byte 0: unexpected end of stream"},
      {"string for integer", bytes({2, 1, 6, 0}), [](TReader& r) { r.ReadInteger(), r.ReadInteger(); },
       "Stream read error at byte 2: expected an integer, found String"},
      {"unknown tag", bytes({0x16}), [](TReader& r) { r.ReadValue(); },
       "Stream read error at byte 0: unknown value tag 0x16"},
      {"unknown tag in skip", bytes({1, 2, 0, 0xF7}), [](TReader& r) { r.SkipValue(); },
       "Stream read error at byte 3: unknown value tag 0xF7"},
      {"wide string for 8-bit", bytes({0x12, 1, 0, 0, 0, 'L', 0}), [](TReader& r) { r.ReadString(); },
       "Stream read error at byte 0: expected an 8-bit string, found WString"},
      {"utf8 for 8-bit", bytes({0x14, 0, 0, 0, 0}), [](TReader& r) { r.ReadString(); },
       "Stream read error at byte 0: expected an 8-bit string, found UTF8String"},
      {"long string past end", bytes({0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}), [](TReader& r) { r.ReadString(); },
       "Stream read error at byte 0: length 2147483647 runs past the end of the stream"},
      {"wide count past end", bytes({0, 0x12, 3, 0, 0, 0, 'a', 0, 'b', 0, 'c'}),
       [](TReader& r) { r.ReadValue(), r.ReadWideString(); },
       "Stream read error at byte 1: length 6 runs past the end of the stream"},
      {"binary past end", bytes({0x0A, 0xFF, 0xFF, 0xFF, 0xFF}), [](TReader& r) { r.ReadBinary(); },
       "Stream read error at byte 0: length 4294967295 runs past the end of the stream"},
      {"short string past end", bytes({6, 9, 'a'}), [](TReader& r) { r.ReadString(); },
       "Stream read error at byte 3: unexpected end of stream"},
      {"list end expected", bytes({2, 0}), [](TReader& r) { r.ReadListEnd(); },
       "Stream read error at byte 0: expected Null, found Int8"},
      {"list begin expected", bytes({0}), [](TReader& r) { r.ReadListBegin(); },
       "Stream read error at byte 0: expected List, found Null"},
      {"unterminated list", bytes({1, 2, 1, 2, 2}), [](TReader& r) { r.SkipValue(); },
       "Stream read error at byte 5: unexpected end of stream"},
      {"ident expected", bytes({6, 0}), [](TReader& r) { r.ReadIdent(); },
       "Stream read error at byte 0: expected an identifier, found String"},
      {"float expected", bytes({7, 0}), [](TReader& r) { r.ReadFloat(); },
       "Stream read error at byte 0: expected a float, found Ident"},
      {"bad signature", "TPF1", [](TReader& r) { r.ReadSignature(); },
       "Stream read error at byte 0: invalid stream format (no TPF0 signature)"},
      {"deep nesting", std::string(600, '\x01'), [](TReader& r) { r.SkipValue(); },
       "Stream read error at byte 501: values nested deeper than 500 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own stream and reader, so offsets count from 0 and a failed read cannot
    // affect the next case.
    TMemoryStream m(c.data);
    TReader r(m);
    EXPECT_THROW_MSG(c.read(r), rtl::EReadError, c.message);
  }
}

TEST(Reader, ReadsAcrossBufferBoundaries) {
  // A small buffer forces refills inside values and tags.
  std::string data = written([](TWriter& w) {
    for (int i = 0; i < 200; ++i) {
      // Encoded integers grow from two to five bytes and strings vary from two to eight, so values
      // keep meeting the 16-byte buffer's end at different points.
      w.WriteInteger(std::int64_t{i} * 1000);
      w.WriteString(std::string(static_cast<std::size_t>(i % 7), 'c'));
    }
  });
  TMemoryStream m(data);
  TReader r(m, 16);
  for (int i = 0; i < 200; ++i) {
    // Asserts rather than expects, since after one wrong read the following ones would start at
    // the wrong byte and only repeat the failure.
    ASSERT_EQ(r.ReadInteger(), i * 1000);
    ASSERT_EQ(r.ReadString(), std::string(static_cast<std::size_t>(i % 7), 'c'));
  }
  EXPECT_EQ(r.Position(), static_cast<std::int64_t>(data.size()));
}
