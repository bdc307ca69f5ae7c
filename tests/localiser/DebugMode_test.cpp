/*
 * Checks the debug log that the localiser writes when a text is missing and the log switch is
 * among the arguments. The fixture registers a sample dictionary in memory, opens a window with a
 * label and a memo and switches it to French; the tests then compare LRDebug.log with the expected
 * reports. One test reads the log back into a dictionary, another makes the file impossible to
 * open.
 */
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "localiser/DebugLog.h"
#include "localiser/Localiser.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace lrtest;

namespace {

// Comparisons are mostly with the whole log, so a report for any other text of the window would
// fail them. The sample window's own caption must therefore cause none.
class DebugLogTest : public LocaliserTest {
 protected:
  void SetUp() override {
    LocaliserTest::SetUp();
    SetArguments({"-lrdebug"});
    RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  }

  // A window holding a listed label and a listed memo, switched to French.
  struct Window {
    std::unique_ptr<TTestWindow> form;
    TTestLabel* label;
    TTestMemo* memo;
  };
  // Returns after the switch to French, so the log can be read at once. An empty caption or empty
  // lines cause no report, which lets a test use just one of the two controls.
  Window OpenWindow(const std::string& name, const std::string& caption, const std::string& lines) {
    Window w{std::make_unique<TTestWindow>(nullptr), nullptr, nullptr};
    w.form->SetName(name);
    w.form->Caption = "Main window";
    auto* lr = new TLingora(w.form.get());
    w.label = new TTestLabel(w.form.get());
    w.label->SetName("lblInfo");
    w.label->Caption = caption;
    w.memo = new TTestMemo(w.form.get());
    w.memo->SetName("memText");
    w.memo->Lines()->SetText(lines);
    lr->GetListComponents()->Add("lblInfo");
    lr->GetListComponents()->Add("memText");
    lr->SetFileName("dict.lgf");
    lr->SetLanguageByName("French");
    return w;
  }
  std::string Log() const { return fwtest::readFile(dir.file("bin/LRDebug.log")); }
};

// Each of the three columns shows the looked-up text, as no entry exists. The second window
// differs in its name and in letter case, yet the log stays as it was.
TEST_F(DebugLogTest, MissingTextIsLoggedOncePerRun) {
  Window first = OpenWindow("frmFirst", "Missing text", "");
  const std::string report =
      "EN>Missing text\r\nFR>Missing text\r\nDE>Missing text\r\n"
      "-ParentObject:>frmFirst\r\n-ClassObject:>TTestLabel\r\n-PropertyName:>Caption\r\n"
      "-ObjectName:>lblInfo\r\n-Items:>Unknown\r\n\r\n";
  EXPECT_EQ(Log(), report);
  Window second = OpenWindow("frmSecond", "missing TEXT", "");  // other letter case, same word
  EXPECT_EQ(Log(), report);
}

TEST_F(DebugLogTest, LinesAndGapsAndBreaksAreReported) {
  Window w = OpenWindow("frmMain", "", "Open\r\nTwo\xB6\xB6lines\r\nSave\r\n");
  // A memo line has its number; an entry lacking a text (Save has no German) is reported
  // with its texts and the looked-up text where it has none.
  EXPECT_EQ(Log(),
            "EN>Two\xB6\xB6lines\r\nFR>Two\xB6\xB6lines\r\nDE>Two\xB6\xB6lines\r\n"
            "-ParentObject:>frmMain\r\n-ClassObject:>TTestMemo\r\n-PropertyName:>Lines\r\n"
            "-ObjectName:>memText\r\n-Items:>1\r\n\r\n"
            "EN>Save\r\nFR>Enregistrer\r\nDE>Save\r\n"
            "-ParentObject:>frmMain\r\n-ClassObject:>TTestMemo\r\n-PropertyName:>Lines\r\n"
            "-ObjectName:>memText\r\n-Items:>2\r\n\r\n");
  // Save is reported for its German gap only; its French text exists and is still used.
  EXPECT_EQ(w.memo->Lines()->Text(), "Ouvrir\r\nTwo\xB6\xB6lines\r\nEnregistrer\r\n");
}

TEST_F(DebugLogTest, LineBreaksAreWrittenAsTheMarker) {
  Window w = OpenWindow("frmMain", "Two\r\nlines\n\nhere", "");
  const std::string log = Log();
  // Both characters of the CR LF pair and both line feeds become a marker, which gives two markers
  // in each place. Only the first line of the log is compared, its own line break included.
  EXPECT_EQ(log.substr(0, log.find("\r\n") + 2), "EN>Two\xB6\xB6lines\xB6\xB6here\r\n");
}

// No component is listed here, so the report comes from the window's own text. It has no parent
// and no property name, and ObjectName stands before PropertyName, unlike in the reports on listed
// controls.
TEST_F(DebugLogTest, WindowTextMissingIsLoggedByTheWordTranslation) {
  TTestWindow form(nullptr);
  form.SetName("frmMain");
  form.Caption = "Untitled";
  auto* lr = new TLingora(&form);
  lr->SetFileName("dict.lgf");
  lr->SetLanguageByName("French");
  // A second switch to another language adds no second report for the same word.
  lr->SetLanguageByName("German");
  EXPECT_EQ(Log(),
            "EN>Untitled\r\nFR>Untitled\r\nDE>Untitled\r\n"
            "-ParentObject:>Unknown\r\n-ClassObject:>TTestWindow\r\n-ObjectName:>frmMain\r\n"
            "-PropertyName:>Unknown\r\n-Items:>Unknown\r\n\r\n");
}

TEST_F(DebugLogTest, TheLogMergesIntoADictionaryWithItsOriginColumns) {
  Window w = OpenWindow("frmMain", "Missing text", "Open\r\nOther line\r\n");
  TItemSession merged;
  FillDictionary(merged, ThreeLanguages(), {});
  // The dictionary starts with three languages and no entries. The import adds the entries and a
  // column for each origin line, in the order of the reports: -ParentObject:> becomes the column
  // ParentObject.
  merged.ImportText(dir.file("bin/LRDebug.log"));
  TLanguageList* langs = merged.GetLanguages();
  std::string names;
  for (int i = 0; i < langs->Count(); ++i) names += langs->Language(i)->Name + ";";
  EXPECT_EQ(names, "English;French;German;ParentObject;ClassObject;PropertyName;ObjectName;Items;");
  struct Case {
    std::string word, column, text;
  } cases[] = {{"Missing text", "PropertyName", "Caption"},
               {"Missing text", "Items", "Unknown"},
               {"Other line", "Items", "1"},
               {"Other line", "ClassObject", "TTestMemo"},
               {"Other line", "French", "Other line"}};
  for (const Case& c : cases) {
    TLanguageItem* e = merged.FindEntry(c.word, *langs->Language(0));
    ASSERT_NE(e, nullptr) << c.word;
    std::string text;
    e->GetText(*langs->Language(langs->IndexOf(c.column)), text);
    EXPECT_EQ(text, c.text) << c.word << " " << c.column;
  }
}

TEST_F(DebugLogTest, LogThatCannotBeWrittenEndsTheSwitch) {
  std::filesystem::create_directories(dir.file("bin/LRDebug.log"));  // a folder in its place
  // Built by hand, because OpenWindow switches the language itself and would throw before
  // returning the window.
  Window w{std::make_unique<TTestWindow>(nullptr), nullptr, nullptr};
  auto* lr = new TLingora(w.form.get());
  auto* label = new TTestLabel(w.form.get());
  label->SetName("lblInfo");
  label->Caption = "Missing text";
  lr->GetListComponents()->Add("lblInfo");
  lr->SetFileName("dict.lgf");
  EXPECT_THROW(lr->SetLanguageByName("French"), rtl::EFOpenError);
  // The exception leaves the switch unfinished, so the capture is still pending afterwards.
  EXPECT_TRUE(lr->CapturePending());
}

}  // namespace
