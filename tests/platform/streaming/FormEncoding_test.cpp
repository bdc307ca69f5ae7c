#include "platform/streaming/FormEncoding.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/Writer.h"
#include "tests/support/TestSupport.h"

using namespace streaming;

namespace {

class FormEncoding : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(rtl::SetAnsiCodePage(1252)); }
  void TearDown() override {
    rtl::ResetAnsiCodePage();
    SetDesignerFormsEncoding(TextEncoding::Ansi);
    SetNewTextLineEnd(std::nullopt);
  }
};

std::string stringValue(std::string_view binary) {
  // "TPF0", class "T", name "A", property "Caption", then the value, then the two list ends.
  const std::size_t at = 4 + 2 + 2 + 8;
  return std::string(binary.substr(at, binary.size() - at - 2));
}

}  // namespace

TEST_F(FormEncoding, TheNameTellsTheDesigner) {
  EXPECT_TRUE(IsLfmFormName("a/Main.lfm"));
  EXPECT_TRUE(IsLfmFormName("MAIN.LFM"));
  EXPECT_FALSE(IsLfmFormName("Main.dfm"));
  EXPECT_FALSE(IsLfmFormName("lfm"));
  EXPECT_FALSE(IsLfmFormName("Main.lfmx"));

  TextStyle lfm = FormTextStyle("Main.lfm");
  EXPECT_EQ(lfm.layout, TextLayout::Lfm);
  EXPECT_EQ(lfm.encoding, TextEncoding::Utf8);
  EXPECT_EQ(lfm.lineEnd, "\n");
  TextStyle dfm = FormTextStyle("Main.dfm");
  EXPECT_EQ(dfm.layout, TextLayout::Designer);
  EXPECT_EQ(dfm.encoding, TextEncoding::Ansi);
  EXPECT_EQ(dfm.lineEnd, "\r\n");
  // The original's line ends win over everything.
  EXPECT_EQ(FormTextStyle("Main.lfm", std::string_view("object A: T\r\nend\r\n")).lineEnd, "\r\n");
  EXPECT_EQ(FormTextStyle("Main.dfm", std::string_view("object A: T\nend\n")).lineEnd, "\n");
  // Settings of the run: line ends of new texts, UTF-8 in the form designer's files.
  SetNewTextLineEnd("\n");
  EXPECT_EQ(FormTextStyle("Main.dfm").lineEnd, "\n");
  EXPECT_EQ(FormTextStyle("Main.dfm", std::string_view("object A: T\r\nend\r\n")).lineEnd, "\r\n");
  SetDesignerFormsEncoding(TextEncoding::Utf8);
  EXPECT_EQ(FormEncodingOf("Main.dfm"), TextEncoding::Utf8);
  EXPECT_EQ(FormTextStyle("Main.dfm").layout, TextLayout::Designer);
}

// A rule's UTF-8 value in each form's own terms, and what each kind of form then stores.
TEST_F(FormEncoding, RuleValuesReachEachFormInItsEncoding) {
  struct Case {
    const char* what;
    std::string rule;
    std::string ansiText;   // in an ANSI text form
    std::u16string stored;  // the characters the ANSI form's binary holds
    bool storedWide;        // as a wide string
  };
  const Case cases[] = {
      {"characters the page holds become its bytes",
       "Caption = 'Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC'",
       "Caption = 'Gr\xFC\xDF"
       "e \x80'",
       u"Gr\u00FC\u00DFe \u20AC", false},
      {"a character the page lacks makes every one from 128 a code",
       "Caption = 'Gr\xC3\xBC\xC3\x9F"
       "e \xD0\x96'",
       "Caption = 'Gr'#252#223'e '#1046", u"Gr\u00FC\u00DFe \u0416", true},
      {"beyond the basic plane: a surrogate pair", "Caption = '\xF0\x9F\x98\x80!'",
       "Caption = #55357#56832'!'", u"\U0001F600!", true},
      {"apostrophes and codes as written stay", "Caption = 'it''s \xC3\xA9'#13#10'x'",
       "Caption = 'it''s \xE9'#13#10'x'", u"it's \u00E9\r\nx", false},
      {"a code ahead of the quotes joins the string", "Caption = #8364'\xC3\xA9'", "Caption = #8364#233",
       u"\u20AC\u00E9", true},
      {"pieces joined by + are one string", "Caption = '\xC3\xA9' +\n  '\xD0\x96'",
       "Caption = #233 +\n  #1046", u"\u00E9\u0416", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RuleTextForForm(c.rule, TextEncoding::Utf8), c.rule);
    const std::string ansi = RuleTextForForm(c.rule, TextEncoding::Ansi);
    EXPECT_EQ(ansi, c.ansiText);
    // What the ANSI form's binary holds: the code page's bytes, or the wide string.
    const std::string binary = ObjectTextToBinary("object A: T\r\n  " + ansi + "\r\nend\r\n");
    TMemoryStream expected;
    {
      TWriter w(expected);
      if (c.storedWide)
        w.WriteWideString(c.stored);
      else
        w.WriteString(rtl::Utf16ToAnsi(c.stored));
    }
    EXPECT_EQ(stringValue(binary), expected.Bytes());
  }
  // Outside quotes nothing changes, and ASCII is left alone whatever the form.
  EXPECT_EQ(RuleTextForForm("Font.Name = 'Tahoma'", TextEncoding::Ansi), "Font.Name = 'Tahoma'");
  // Text that is no UTF-8 is the code page's, as the desktop program's settings hold it.
  EXPECT_EQ(RuleTextForForm("Caption = 'Gr\xFC'", TextEncoding::Ansi), "Caption = 'Gr\xFC'");
  EXPECT_EQ(RuleTextForForm("Caption = 'Gr\xFC'", TextEncoding::Utf8), "Caption = 'Gr\xC3\xBC'");
  // A character between 128 and 255 the page lacks, with nothing to make the string wide.
  ASSERT_TRUE(rtl::SetAnsiCodePage(1251));
  EXPECT_EQ(RuleTextForForm("Caption = '\xD0\x96'", TextEncoding::Ansi), "Caption = '\xC6'");
  EXPECT_THROW_MSG(RuleTextForForm("Caption = '\xC3\xBC'", TextEncoding::Ansi), rtl::EConvertError,
                   "The rule's text holds a character that code page 1251 cannot hold: Caption = '\xC3\xBC'");
}
