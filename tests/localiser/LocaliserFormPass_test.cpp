#include <memory>
#include <string>
#include <vector>

#include "localiser/Localiser.h"
#include "platform/rtl/SysUtils.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace lrtest;

namespace {

// A window with a localiser, two labels and a memo, all listed.
class FormPassTest : public LocaliserTest {
 protected:
  void SetUp() override {
    LocaliserTest::SetUp();
    // A real dictionary file, loaded by the localiser.
    path = WriteDictionaryFile(dir.file("bin/dict.lgf"), ThreeLanguages(), SampleRows());
    window = std::make_unique<TTestWindow>(nullptr);
    window->SetName("frmMain");
    window->Caption = "Main window";
    lr = new TLingora(window.get());
    lblOpen = AddLabel("lblOpen", "Open", "Close");
    lblSave = AddLabel("lblSave", "Save", "");
    lblOwn = AddLabel("lblOwn", "Not in the dictionary", "");
    memo = new TTestMemo(window.get());
    memo->SetName("memText");
    memo->Lines()->SetText("First line\r\nSecond line\r\n");
    for (const char* n : {"lblOpen", "lblSave", "LBLOWN", "memText", "frmMain", "lblLater"})
      lr->GetListComponents()->Add(n);
    lr->SetFileName(path);
    dictionary = DictionaryRegistry->DictionaryAt(0);
  }
  TTestLabel* AddLabel(const std::string& name, const std::string& caption, const std::string& hint) {
    auto* l = new TTestLabel(window.get());
    l->SetName(name);
    l->Caption = caption;
    l->Hint = hint;
    return l;
  }

  std::string path;
  TItemSession* dictionary = nullptr;
  std::unique_ptr<TTestWindow> window;
  TLingora* lr = nullptr;
  TTestLabel *lblOpen = nullptr, *lblSave = nullptr, *lblOwn = nullptr;
  TTestMemo* memo = nullptr;
};

TEST_F(FormPassTest, SwitchTranslatesWindowAndListedComponents) {
  std::vector<std::string> senders;
  lr->OnWordTranslateBefore = [&](rtl::TObject* sender, TLanguage*, std::string& word, bool&) {
    senders.push_back((sender == window.get() ? "window:" : "other:") + word);
  };
  lr->SetLanguageByName("French");
  EXPECT_EQ(window->Caption, "Fenetre principale");
  EXPECT_EQ(lblOpen->Caption, "Ouvrir");
  EXPECT_EQ(lblOpen->Hint, "Fermer");
  EXPECT_EQ(lblSave->Caption, "Enregistrer");
  EXPECT_EQ(lblOwn->Caption, "Not in the dictionary");
  EXPECT_EQ(memo->Lines()->Text(), "Premiere ligne\r\nDeuxieme ligne\r\n");
  // Only the window's own texts pass through the word translation (twice each: back to
  // the main language, then forward); the listed components come from their entries.
  EXPECT_EQ(senders,
            (std::vector<std::string>{"window:Main window", "window:Main window", "window:", "window:"}));
  EXPECT_FALSE(lr->CapturePending());
}

TEST_F(FormPassTest, LaterSwitchesUseTheCaptureOnly) {
  lr->SetLanguageByName("French");
  // Changes made by the program after the first switch do not renew the capture.
  lblOpen->Caption = "Close";
  memo->Lines()->Add("Open");
  auto* later = AddLabel("lblLater", "Open", "");
  lr->SetLanguageByName("German");
  EXPECT_EQ(window->Caption, "Hauptfenster");  // the window goes French -> English -> German
  EXPECT_EQ(lblOpen->Caption, "Offnen");       // from the captured entry of "Open"
  EXPECT_EQ(lblSave->Caption, "Enregistrer");  // no German text: the French one stays
  EXPECT_EQ(memo->Lines()->Text(), "Erste Zeile\r\nZweite Zeile\r\nOpen\r\n");
  EXPECT_EQ(later->Caption, "Open");  // created after the first switch: never translated
  lr->SetLanguageByName("English");
  EXPECT_EQ(window->Caption, "Main window");
  EXPECT_EQ(lblSave->Caption, "Save");
  EXPECT_EQ(lblOwn->Caption, "Not in the dictionary");
}

TEST_F(FormPassTest, CaptureHoldsOneRowPerRegisteredPropertyAndText) {
  lr->SetLanguageByIndex(1);
  TListComponents* list = lr->GetListComponents();
  TComponentCapture* label = list->Capture(0);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Text(), "Caption\r\nHint\r\n");
  EXPECT_EQ(label->Items(0)->Text(), "0\r\n");
  EXPECT_EQ(label->Items(0)->Item(0),
            dictionary->FindEntry("Open", *dictionary->GetLanguages()->Language(0)));
  EXPECT_EQ(list->Capture(1)->Items(1)->Item(0), nullptr);  // an empty hint: no entry
  EXPECT_EQ(list->Capture(2)->Items(0)->Item(0), nullptr);  // unknown caption: no entry
  TComponentCapture* lines = list->Capture(3);
  EXPECT_EQ(lines->Text(), "Hint\r\nLines\r\n");
  EXPECT_EQ(lines->Items(1)->Text(), "0\r\n1\r\n");
  EXPECT_EQ(list->Capture(4), nullptr);  // the window itself is not among its components
  EXPECT_EQ(list->Capture(5), nullptr);
}

TEST_F(FormPassTest, ListPropertyThatIsNoStringListFailsTheFirstSwitch) {
  auto* styled = new TTestStyled(window.get());
  styled->SetName("stlBox");
  styled->Caption = "Open";
  lr->GetListComponents()->Add("stlBox");
  RegisterTranslatable(TTestStyled::StaticClass(), {"Caption", "Font"});
  EXPECT_THROW_MSG(lr->SetLanguageByIndex(1), ELangException, "Property is not strings : Font");
  EXPECT_TRUE(lr->CapturePending());
  EXPECT_EQ(lr->CurrentLangName(), "French");
  // The next switch captures again, replacing the half-made captures.
  RegisterTranslatable(TTestStyled::StaticClass(), {"Caption"});
  lr->SetLanguageByIndex(2);
  EXPECT_FALSE(lr->CapturePending());
  EXPECT_EQ(styled->Caption, "Offnen");
  EXPECT_EQ(lblOpen->Caption, "Offnen");
}

TEST_F(FormPassTest, WindowPassLeavesObjectPropertiesAlone) {
  // As a window, a class whose registered "Font" is no string list is no error.
  RegisterTranslatable(TTestStyled::StaticClass(), {"Font", "Caption"});
  TTestStyled styledWindow(nullptr);
  styledWindow.Caption = "Close";
  auto* own = new TLingora(&styledWindow);
  own->SetFileName(path);
  own->SetLanguageByIndex(1);
  EXPECT_EQ(styledWindow.Caption, "Fermer");
  EXPECT_EQ(styledWindow.Font()->FontName, "Arial");
}

TEST_F(FormPassTest, ReleasedDictionaryLeavesTheCapturedTextsAlone) {
  lr->SetLanguageByIndex(1);
  lr->ReleaseDictionary(rtl::AnsiUpperCase(path));
  EXPECT_EQ(DictionaryRegistry->Count(), 0);
  EXPECT_EQ(lr->GetListComponents()->Capture(0)->Items(0)->Item(0), nullptr);
  lr->ApplyLanguage(lr->CurrentLanguage());
  EXPECT_EQ(lblOpen->Caption, "Ouvrir");
  lr->SetLanguageByIndex(2);  // no dictionary: nothing happens
  EXPECT_EQ(lr->CurrentLangName(), "French");
}

TEST_F(FormPassTest, LocaliserMadeBeforeTheUnitStartedIsToldOfAReleasedDictionary) {
  window.reset();
  ExitLocalisationUnit();
  TTestWindow early(nullptr);
  auto* own = new TLingora(&early);
  auto* label = new TTestLabel(&early);
  label->SetName("lblOpen");
  label->Caption = "Open";
  own->GetListComponents()->Add("lblOpen");
  StartLocalisationUnit();
  RegisterTestClasses();
  own->SetFileName(path);
  own->SetLanguageByIndex(1);
  own->ReleaseDictionary(path);
  EXPECT_EQ(own->GetListComponents()->Capture(0)->Items(0)->Item(0), nullptr);
  own->ApplyLanguage(own->CurrentLanguage());
  EXPECT_EQ(label->Caption, "Ouvrir");
}

TEST_F(FormPassTest, TranslateStringsStopsAtALineItCannotWrite) {
  lr->SetLanguageByIndex(1);
  rtl::TStringList sorted;
  sorted.Add("Open");
  sorted.Add("Close");
  sorted.SetSorted(true);  // a sorted list refuses to have a line replaced
  lr->TranslateStrings(sorted, lr->CurrentLanguage());
  EXPECT_EQ(sorted.Text(), "Close\r\nOpen\r\n");
  rtl::TStringList lines;
  lines.SetText("Open\r\nunknown\r\nClose\r\n");
  lr->TranslateStrings(lines, lr->CurrentLanguage());
  EXPECT_EQ(lines.Text(), "Ouvrir\r\nunknown\r\nFermer\r\n");
}

TEST_F(FormPassTest, AllFindTakesMissingTextsFromAnotherDictionary) {
  // The other dictionary holds the columns in another order.
  RegisterDictionary(
      "other.lgf", {{"German", "DE", "Deutsch"}, {"English", "EN", "English"}, {"French", "FR", "Francais"}},
      {{"Nicht im Buch", "Not in the dictionary", "Pas dans le dictionnaire"}});
  lr->SetAllFind(true);
  lr->SetLanguageByIndex(1);
  EXPECT_EQ(lblOwn->Caption, "Pas dans le dictionnaire");
  EXPECT_EQ(lblOpen->Caption, "Ouvrir");
}

}  // namespace
