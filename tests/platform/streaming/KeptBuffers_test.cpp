// Conversions into a buffer the caller keeps from form to form: the same bytes as a conversion
// into a new string, whatever the buffer held before, and the buffer's memory stays in use.

#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/streaming/ObjectText.h"
#include "platform/streaming/Writer.h"
#include "tests/support/TestSupport.h"

using namespace streaming;

namespace {

// A form text of `objects` panels with a value of every kind: integers, identifiers, sets,
// strings (plain, with control characters, wide, long and split), floats, a date, currency,
// binary data, lists and collections, nested up to eight levels.
std::string formText(int objects) {
  std::string t = "object Form1: TForm1\r\n  Caption = 'Kept buffers'\r\n";
  int open = 1;
  for (int i = 0; i < objects; ++i) {
    const int depth = 1 + i % 8;
    while (open > depth) t += std::string(static_cast<std::size_t>(2 * --open), ' ') + "end\r\n";
    const std::string in(static_cast<std::size_t>(2 * open), ' '), n = std::to_string(i);
    t += in + "object Panel" + n + ": TPanel\r\n";
    ++open;
    const std::string p = in + "  ";
    t += p + "Left = " + std::to_string(i * 37 % 2000 - 1000) + "\r\n";
    t += p + "Caption = 'Panel " + n + "'#13#10'second line'\r\n";
    t += p + "Hint = 'wide '#8230' " + n + "'\r\n";
    t += p + "Anchors = [akLeft, akTop]\r\n";
    t += p + "Align = alClient\r\n";
    t += p + "Scale = " + std::to_string(1 + i % 5) + ".5\r\n";
    // A float whose text is longer than a string keeps in itself: the float texts a conversion
    // keeps for the next one are on the heap.
    t += p + "Ratio = 0." + std::to_string(123456789 + i) + "0123456789\r\n";
    t += p + "Stamp = 34700." + std::to_string(i % 10) + "d\r\n";
    t += p + "Price = " + std::to_string(i) + ".25c\r\n";
    if (i % 3 == 0)
      t += p + "Glyph.Data = {\r\n" + p + "  " + std::string(64, static_cast<char>('A' + i % 6)) + "\r\n" +
           p + "  0102030405}\r\n";
    if (i % 4 == 0) t += p + "Items.Strings = (\r\n" + p + "  'first'\r\n" + p + "  'second')\r\n";
    if (i % 5 == 0)
      t += p + "Columns = <\r\n" + p + "  item\r\n" + p + "    Width = 40\r\n" + p + "  end\r\n" + p +
           "  item\r\n" + p + "    Width = 60\r\n" + p + "  end>\r\n";
    if (i % 7 == 0) t += p + "Description = '" + std::string(200, static_cast<char>('a' + i % 26)) + "'\r\n";
  }
  while (open > 0) t += std::string(static_cast<std::size_t>(2 * --open), ' ') + "end\r\n";
  return t;
}

struct Form {
  std::string resource, stream, text;
};

// A form file, its bare stream and its text as the fresh conversions give them.
Form form(int objects) {
  Form f;
  f.resource = TextToResource(formText(objects));
  f.text = ResourceToText(f.resource);
  f.stream = ObjectTextToBinary(f.text);
  return f;
}

// Every conversion into the kept buffers gives what the fresh one gives.
void expectSameAsFresh(const Form& f, std::string& text, std::string& binary) {
  ResourceToText(f.resource, text);
  EXPECT_EQ(text, ResourceToText(f.resource));
  ObjectBinaryToText(f.stream, text);
  EXPECT_EQ(text, ObjectBinaryToText(f.stream));
  const TextStyle lfm{TextLayout::Lfm, TextEncoding::Utf8, "\n"};
  ResourceToText(f.resource, text, lfm);
  EXPECT_EQ(text, ResourceToText(f.resource, lfm));
  TextToResource(f.text, binary);
  EXPECT_EQ(binary, TextToResource(f.text));
  EXPECT_EQ(binary, f.resource);
  ObjectTextToBinary(f.text, binary);
  EXPECT_EQ(binary, ObjectTextToBinary(f.text));
  EXPECT_EQ(binary, f.stream);
  ObjectTextToBinary(ResourceToText(f.resource, lfm), binary, TextEncoding::Utf8);
  EXPECT_EQ(binary, f.stream);
}

}  // namespace

TEST(KeptBuffer, SameBytesAsAFreshConversionAfterLargerAndSmallerForms) {
  const Form small = form(3), large = form(3000), medium = form(200);
  std::string text = "left over from before", binary(100, 'x');
  for (const Form* f : {&small, &large, &small, &medium, &large, &small}) {
    SCOPED_TRACE(f->resource.size());
    expectSameAsFresh(*f, text, binary);
  }
  // Once grown for the large form, the buffers take every smaller one where they are.
  ResourceToText(large.resource, text);
  TextToResource(large.text, binary);
  const char* const textAt = text.data();
  const char* const binaryAt = binary.data();
  const std::size_t textRoom = text.capacity(), binaryRoom = binary.capacity();
  for (const Form* f : {&small, &medium, &large}) {
    ResourceToText(f->resource, text);
    TextToResource(f->text, binary);
    EXPECT_EQ(text.data(), textAt);
    EXPECT_EQ(binary.data(), binaryAt);
    EXPECT_EQ(text.capacity(), textRoom);
    EXPECT_EQ(binary.capacity(), binaryRoom);
  }
}

TEST(KeptBuffer, AFailingConversionLeavesItEmptyAndUsable) {
  const Form f = form(20);
  TextLimits tight;
  tight.maxBytes = 1000;
  tight.smallInput = 0;
  const struct {
    const char* what;
    void (*into)(const std::string&, std::string&, const TextLimits&);
    std::string (*fresh)(const std::string&, const TextLimits&);
    std::string input;
    TextLimits limits;
  } cases[] = {
      {"a form file cut short",
       [](const std::string& in, std::string& out, const TextLimits& l) { ResourceToText(in, out, {}, l); },
       [](const std::string& in, const TextLimits& l) { return ResourceToText(in, l); },
       f.resource.substr(0, f.resource.size() / 2),
       {}},
      {"a stream past the bound",
       [](const std::string& in, std::string& out, const TextLimits& l) {
         ObjectBinaryToText(in, out, {}, l);
       },
       [](const std::string& in, const TextLimits& l) { return ObjectBinaryToText(in, l); }, f.stream, tight},
      {"a text that lost a value",
       [](const std::string& in, std::string& out, const TextLimits&) { TextToResource(in, out); },
       [](const std::string& in, const TextLimits&) { return TextToResource(in); },
       "object A: TA\r\n  Left =\r\nend\r\n",
       {}},
      {"a text with an unterminated string",
       [](const std::string& in, std::string& out, const TextLimits&) { ObjectTextToBinary(in, out); },
       [](const std::string& in, const TextLimits&) { return ObjectTextToBinary(in); },
       f.text.substr(0, f.text.find("'second line'") + 5),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string expected;
    try {
      (void)c.fresh(c.input, c.limits);
      ADD_FAILURE() << "the fresh conversion did not fail";
    } catch (const rtl::EReadError& e) {
      expected = e.what();
    }
    std::string out = ResourceToText(f.resource);
    const std::size_t room = out.capacity();
    EXPECT_THROW_MSG(c.into(c.input, out, c.limits), rtl::EReadError, expected);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.capacity(), room);
    // And the next form goes through it as into any other buffer.
    TextToResource(f.text, out);
    EXPECT_EQ(out, f.resource);
    ResourceToText(f.resource, out);
    EXPECT_EQ(out, f.text);
  }
}

TEST(KeptBuffer, TheInputMayLieInTheBuffer) {
  const Form f = form(50);
  std::string buffer = f.text;
  TextToResource(buffer, buffer);
  EXPECT_EQ(buffer, f.resource);
  ResourceToText(buffer, buffer);
  EXPECT_EQ(buffer, f.text);
  // A part of it: the stream after the form file's header.
  buffer = f.resource;
  const std::size_t header = f.resource.size() - f.stream.size();
  ObjectBinaryToText(std::string_view(buffer).substr(header), buffer);
  EXPECT_EQ(buffer, f.text);
  buffer = "  " + f.text;
  ObjectTextToBinary(std::string_view(buffer).substr(2), buffer);
  EXPECT_EQ(buffer, f.stream);
}

// Values laid across the edges of the blocks the text and the stream are made in, at every
// offset: a string of a growing length comes first, the values of every kind after it. The
// stream is written value by value by the writer, independent of the conversions; both
// conversions of it must give it back.
TEST(KeptBuffer, ValuesAtTheEdgesOfTheBlocks) {
  std::string text, binary;
  // The first range moves the values across the text's first block, the second across the
  // stream's first block (a string's text is 74 characters for every 64 of it).
  std::vector<std::size_t> pads;
  for (std::size_t pad = 13950; pad < 14250; ++pad) pads.push_back(pad);
  for (std::size_t pad = 16200; pad < 16400; ++pad) pads.push_back(pad);
  for (std::size_t pad : pads) {
    SCOPED_TRACE(pad);
    // A UTF-8 string value comes back as a wide one: the text cannot tell them apart.
    auto stream = [pad](bool utf8) {
      TMemoryStream m;
      TWriter w(m);
      w.WriteSignature();
      w.WriteStr("TForm1");
      w.WriteStr("Form1");
      w.WriteStr("Pad");
      w.WriteString(std::string(pad, 'p'));
      w.WriteStr("Wide");
      w.WriteWideString(u"\u2026\u0416 wide");
      w.WriteStr("Data");
      w.WriteBinary(std::string(40, '\x5A'));
      w.WriteStr("Scale");
      w.WriteFloat(1.5L);
      w.WriteStr("Anchors");
      w.WriteSet({"akLeft", "akTop"});
      w.WriteStr("Align");
      w.WriteIdent("alClient");
      w.WriteStr("Left");
      w.WriteInteger(-123456);
      w.WriteStr("Items.Strings");
      w.WriteListBegin();
      w.WriteString("first");
      if (utf8)
        w.WriteUTF8String("\xE2\x80\xA6");
      else
        w.WriteWideString(u"\u2026");
      w.WriteListEnd();
      w.WriteListEnd();
      w.WriteListEnd();
      w.FlushBuffer();
      return m.Bytes();
    };
    const std::string in = stream(true), back = stream(false);
    ObjectBinaryToText(in, text);
    ASSERT_TRUE(text == ObjectBinaryToText(in));
    ASSERT_TRUE(text == ObjectBinaryToText(back));
    ObjectTextToBinary(text, binary);
    ASSERT_TRUE(binary == back);
    ASSERT_TRUE(ObjectTextToBinary(text) == back);
  }
}

// One string of every byte value, longer than the scratch a thread keeps, then a small form:
// the long value's buffers go and the next form does not notice.
TEST(KeptBuffer, AVeryLongStringAndThenASmallForm) {
  std::string value;
  for (int i = 0; i < (3 << 20) / 256; ++i)
    for (int b = 0; b < 256; ++b) value.push_back(static_cast<char>(b));
  std::u16string wide(1 << 20, u'\u2026');
  TMemoryStream m;
  {
    TWriter w(m);
    w.WriteSignature();
    w.WriteStr("TForm1");
    w.WriteStr("Form1");
    w.WriteStr("Bytes");
    w.WriteString(value);
    w.WriteStr("Wide");
    w.WriteWideString(wide);
    w.WriteStr("Data");
    w.WriteBinary(value);
    w.WriteListEnd();
    w.WriteListEnd();
  }
  std::string text, binary;
  ObjectBinaryToText(m.Bytes(), text);
  EXPECT_EQ(text, ObjectBinaryToText(m.Bytes()));
  ObjectTextToBinary(text, binary);
  EXPECT_EQ(binary, m.Bytes());
  const Form small = form(2);
  expectSameAsFresh(small, text, binary);
}

// The deepest nesting there may be, 500 objects in one another, through kept buffers.
TEST(KeptBuffer, TheDeepestNesting) {
  std::string deep;
  for (int i = 0; i < kMaxNesting; ++i) deep += "object A" + std::to_string(i) + ": TA\r\n  Tag = 1\r\n";
  for (int i = 0; i < kMaxNesting; ++i) deep += "end\r\n";
  std::string binary, text;
  TextToResource(deep, binary);
  ASSERT_EQ(binary, TextToResource(deep));
  ResourceToText(binary, text);
  EXPECT_EQ(text, ResourceToText(binary));
  EXPECT_EQ(TextToResource(text), binary);
  EXPECT_NE(text.find(std::string(std::size_t{2} * (kMaxNesting - 1), ' ') + "object A499: TA\r\n"),
            std::string::npos);
  // One more level fails the same way, and the buffer stays usable.
  const std::string deeper = "object Z: TZ\r\n" + deep + "end\r\n";
  EXPECT_THROW_MSG(TextToResource(deeper, binary), rtl::EReadError,
                   "Line 1000: nested deeper than 500 levels");
  EXPECT_TRUE(binary.empty());
  TextToResource(deep, binary);
  EXPECT_EQ(binary, TextToResource(deep));
}

// Threads converting at once give what one thread gives; the scratch they used (float texts on
// the heap among it) outlives them: a thread's end must not free it (the Windows runtime did).
TEST(KeptBuffer, ThreadsAtOnceGiveWhatOneThreadGives) {
  std::vector<Form> forms;
  for (int n : {1, 40, 400, 7, 120, 900}) forms.push_back(form(n));
  std::vector<std::string> wrong(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < wrong.size(); ++t)
    threads.emplace_back([&, t] {
      std::string text, binary;
      for (int round = 0; round < 10; ++round)
        for (std::size_t i = 0; i < forms.size(); ++i) {
          const Form& f = forms[(i + t) % forms.size()];
          ResourceToText(f.resource, text);
          TextToResource(f.text, binary);
          if (text != f.text || binary != f.resource || ObjectTextToBinary(f.text) != f.stream)
            wrong[t] =
                "form " + std::to_string((i + t) % forms.size()) + " in round " + std::to_string(round);
        }
    });
  for (auto& th : threads) th.join();
  for (std::size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], "") << "thread " << t;
}
