// The main window and its dictionary: the Language menu, the chosen language across
// starts, the run summary, and start-ups with a dictionary the program cannot use.

#include <cerrno>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>

#include "app/About.h"
#include "app/Main.h"
#include "app/Options.h"
#include "convert/CharLo.h"
#include "convert/Settings.h"
#include "localiser/Dictionary.h"
#include "localiser/DictionaryRegistry.h"
#include "platform/rtl/IniFiles.h"
#include "platform/streaming/ObjectText.h"
#include "tests/app/AppTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace controls;
using apptest::AppTest;
using apptest::ProgramTest;

// Drives the converter's main window on a headless backend and checks how its dictionary shapes
// the menu, captions, message boxes and settings file. A test first puts a dictionary and perhaps
// a settings file in place, then starts the window, and then compares what the window holds with
// what the backend recorded. The order matters: the dictionary is read during start-up, and a
// handler for a modal box must be queued before the action that opens it. The dictionary registry
// is shared between starts, so tests that put a new dictionary under the same file name clear it
// in between.
std::string Form(const std::string& name) {
  return streaming::TextToResource("object " + name + ": T" + name +
                                   "\r\n  Flat = True\r\n  Tag = 1\r\nend\r\n");
}

// Name, caption and check mark of every Language menu item.
std::vector<std::string> LanguageItems(TfrmConverter* w) {
  std::vector<std::string> items;
  for (int i = 0; i < w->mmiLanguage->Count(); ++i) {
    TMenuItem* m = w->mmiLanguage->Items(i);
    // The radio suffix appears only when the property is missing, so each comparison with a plain
    // expected list also checks that the items are radio items.
    items.push_back(m->Name() + " " + m->Caption() + (m->Checked() ? " [x]" : "") +
                    (m->RadioItem() ? "" : " (not radio)"));
  }
  return items;
}

// Reads the file afresh, so it sees what was really written and not the window's state. The value
// is read as text with the default "none", which keeps a missing entry apart from every stored
// number, 0 and -1 included.
std::string StoredLanguage(const std::string& config) {
  rtl::TIniFile ini(config);
  return ini.ReadString("Language", "CurrentLang", "none");
}

class Localisation : public AppTest {};

TEST_F(Localisation, ThreeLanguagesWithEnglishSecond) {
  // The first list gives each language's item name and caption; each row after it holds one text
  // per language in the same order. The English texts stand in the second column here, so a lookup
  // that took the first column as the source would fail.
  InstallDictionary({{"French", "Francais"}, {"English", "English"}, {"German", "Deutsch"}},
                    {{"Repertoire :", "Directory for convert files form:", "Verzeichnis:"},
                     {"&Ajouter...", "&Add...", "&Neu..."}});
  // Create leaves the window unshown, unlike Start in the other tests, so the language applied at
  // creation can be told from the one applied by Show.
  TfrmConverter* w = Create();
  // FormCreate applied English at once.
  EXPECT_EQ(w->LR->CurrentLangName(), "English");
  EXPECT_EQ(w->FLanguageItem, w->mmiLanguage->Items(1));
  EXPECT_TRUE(w->mmiLanguage->Visible());
  // No stored choice: FormShow applies position 0.
  w->Show();
  EXPECT_EQ(LanguageItems(w),
            (std::vector<std::string>{"mmiFrench Francais [x]", "mmiEnglish English", "mmiGerman Deutsch"}));
  EXPECT_EQ(w->LR->CurrentLangName(), "French");
  EXPECT_EQ(w->lblDir->Caption(), "Repertoire :");
  EXPECT_EQ(w->bbnAdd->Caption(), "&Ajouter...");

  // The window shows French at this point, so this checks a change from one translation to
  // another, not only from the designed English texts.
  w->LanguageClick(w->mmiLanguage->Items(2));
  EXPECT_EQ(w->lblDir->Caption(), "Verzeichnis:");
  EXPECT_EQ(LanguageItems(w),
            (std::vector<std::string>{"mmiFrench Francais", "mmiEnglish English", "mmiGerman Deutsch [x]"}));
  // The window system's own dialogs were told each language as it was applied.
  EXPECT_EQ(backend().Languages, (std::vector<std::string>{"en", "fr", "de"}));
  w->Close();
  // The stored value is the item's zero-based position in the menu, not its name: German is the
  // third item, hence 2.
  EXPECT_EQ(StoredLanguage(ConfigFileName), "2");
}

TEST_F(Localisation, StoredLanguageIsRestoredAndOneOutsideTheMenuFallsBackToTheFirst) {
  InstallDictionary({{"English", "English"}, {"German", "Deutsch"}}, {{"&Add...", "&Neu..."}});
  // With two languages the valid positions are 0 and 1. So 1 picks German, while 7 lies above the
  // range and -1 below it, and both end at position 0, English.
  struct Case {
    const char* stored;
    const char* applied;
    const char* addCaption;
  } cases[] = {{"1", "German", "&Neu..."}, {"7", "English", "&Add..."}, {"-1", "English", "&Add..."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    fwtest::writeFile(t.file("exe/Convert.cfg"),
                      std::string("[Language]\r\nCurrentLang=") + c.stored + "\r\n");
    TfrmConverter* w = Start();
    EXPECT_EQ(w->LR->CurrentLangName(), c.applied);
    EXPECT_EQ(w->bbnAdd->Caption(), c.addCaption);
    // The fallback is silent: a stored position outside the menu brings up neither a warning nor a
    // dialog.
    EXPECT_TRUE(backend().MessageBoxes.empty());
    EXPECT_TRUE(backend().ModalForms.empty());
    components::Free(w);
  }
}

TEST_F(Localisation, WithoutDictionaryTheLanguageEntryIsNeverWritten) {
  fwtest::writeFile(t.file("exe/Convert.cfg"), "[Language]\r\nCurrentLang=3\r\n");
  TfrmConverter* w = Start();
  EXPECT_FALSE(w->mmiLanguage->Visible());
  EXPECT_EQ(w->mmiLanguage->Count(), 0);
  EXPECT_EQ(w->FLanguageItem, nullptr);
  w->Close();
  // Closing stores the settings but leaves this entry as it was, so the user's choice survives a
  // start without the dictionary. Writing a position taken from the empty menu would replace the
  // 3.
  EXPECT_EQ(StoredLanguage(ConfigFileName), "3");
  EXPECT_TRUE(backend().ModalForms.empty());
}

TEST_F(Localisation, RunSummaryInTheChosenLanguage) {
  // Three files match the mask, but the bad one counts only as an error, which gives 2 found, 2
  // converted and 1 failed. Later passes meet A and C already converted and must still report the
  // same numbers, so the cases can share these files.
  t.write("forms/A.dfm", Form("A"));
  t.write("forms/B.dfm", "not a form");
  t.write("forms/C.dfm", Form("C"));
  InstallShippedDictionary();
  TfrmConverter* w = Start();
  w->edtDir->SetText(t.file("forms/*.dfm"));
  struct Case {
    int language;
    const char* title;
    const char* text;
    const char* ok;
  } cases[] = {
      {0, "Information", "Converted complete. Find files: 2\r\n Convert files: 2\r\n Error files: 1", "OK"},
      {1, "Information",
       "Umwandlung beendet. Gefundene Dateien: 2\r\n Umgewandelte Dateien: 2\r\n Fehlerhafte Dateien: 1",
       "OK"},
      {3, "Informaci\xF3n",
       "Conversi\xF3n terminada. Archivos encontrados: 2\r\n Archivos convertidos: 2\r\n Archivos con "
       "errores: 1",
       "Aceptar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    w->LanguageClick(w->mmiLanguage->Items(c.language));
    // Queued before the press because the box opens and closes inside Press; the fields are filled
    // by then and can be read afterwards.
    auto box = QueueBox();
    THeadlessBackend::Press(*w->bbnStart);
    EXPECT_EQ(box->title, c.title);
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->icon, 32516);
    EXPECT_EQ(box->buttons, std::vector<std::string>{c.ok});
  }
}

// A dictionary the program cannot use never stops it: it starts untranslated, says why
// once, and the rule editor and the About box still open.
// Another writer's pictures (a graphic class of its own, a section cut short, none at all)
// are no reason to leave the program untranslated: its reader never reads them.
TEST_F(Localisation, PicturesOfAnotherWriterDoNotStopTheTranslation) {
  const std::string file = t.file("exe/Convert.lgf");
  const std::function<void(std::string&)> damages[] = {
      [](std::string& bytes) { bytes.replace(bytes.find("\x07TBitmap"), 8, "\x07TPngImg"); },
      [](std::string& bytes) { bytes.resize(bytes.size() - 12); },
      [](std::string& bytes) { bytes.resize(bytes.rfind(std::string("\x01\x06\x01Y", 4))); },
  };
  for (const auto& damage : damages) {
    DictionaryRegistry->Clear();
    InstallDictionary({{"English", "English"}, {"German", "Deutsch"}}, {{"&Add...", "&Neu..."}});
    std::string bytes = fwtest::readFile(file);
    damage(bytes);
    fwtest::writeFile(file, bytes);
    TfrmConverter* w = Start();
    EXPECT_TRUE(backend().MessageBoxes.empty());
    EXPECT_EQ(LanguageItems(w), (std::vector<std::string>{"mmiEnglish English [x]", "mmiGerman Deutsch"}));
    w->LanguageClick(w->mmiLanguage->Items(1));
    EXPECT_EQ(w->bbnAdd->Caption(), "&Neu...");
    components::Free(w);
  }
}

// A dictionary the program cannot use never stops it: it starts untranslated, says why
// once, and the rule editor and the About box still open.
TEST_F(Localisation, UnusableDictionaryLeavesTheProgramUntranslated) {
  struct Case {
    const char* what;
    // Kept as a function so that each dictionary is installed only when its turn comes. Both cases
    // use the same file name, and installing them while the table is built would leave just the
    // last one.
    std::function<void()> install;
    std::string reason;
  } cases[] = {
      {"no English",
       [&] {
         InstallDictionary({{"German", "Deutsch"}, {"French", "Francais"}}, {{"Neu", "Nouveau"}});
       },
       "Languages not exist in dictionary:English."},
      {"damaged file", [&] { t.write("exe/Convert.lgf", "LRstream but not really"); },
       "Format " + t.file("exe/Convert.lgf") +
           " is not a dictinary format: Stream read error at byte 0: unknown value tag 0x4C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.install();
    backend().ExceptionReports.clear();
    backend().MessageBoxes.clear();
    // The box must be queued before Start, since the failure is reported while the window is
    // starting.
    auto box = QueueBox();
    TfrmConverter* w = Start();
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->text, c.reason);
    EXPECT_EQ(box->icon, 32513);
    EXPECT_TRUE(backend().MessageBoxes.empty());  // no warning about "English"
    EXPECT_TRUE(backend().ExceptionReports.empty());
    EXPECT_FALSE(w->mmiLanguage->Visible());
    // An empty file name shows that the window did not stay attached to the rejected dictionary.
    // The four rules checked next show that the rest of the start-up still ran.
    EXPECT_EQ(w->LR->FileName(), "");
    EXPECT_EQ(Rows(w).size(), 4u);

    // The rule editor and the About box open in the texts of their definitions.
    std::string editorTitle, aboutCaption;
    backend().QueueModal([&](TCustomForm& f) { editorTitle = f.Caption(); });
    THeadlessBackend::Press(*w->bbnAdd);
    backend().QueueModal([&](TCustomForm& f) { aboutCaption = f.Caption(); });
    w->mmiAbout->Click();
    EXPECT_EQ(editorTitle, "Add new item");
    EXPECT_EQ(aboutCaption, "About Formwright");

    // The summary comes untranslated and without a warning.
    w->edtDir->SetText(t.file("none/*.dfm"));
    auto summary = QueueBox();
    THeadlessBackend::Press(*w->bbnStart);
    EXPECT_EQ(summary->text, "Converted complete. Find files: 0\r\n Convert files: 0\r\n Error files: 1");
    EXPECT_TRUE(backend().MessageBoxes.empty());
    components::Free(w);
    // Without this the next case would read the settings left by this one instead of making a
    // first start with the four default rules.
    fs::remove(t.file("exe/Convert.cfg"));
    DictionaryRegistry->Clear();  // the next case loads its own file under the same name
  }
}

// Language names that are no identifiers (a plain header gives "Lang-2") name their menu
// items after them with "_" for each character that cannot stand in a name, a number where
// two would meet; the captions stay, and every language is in the menu.
TEST_F(Localisation, LanguagesWhoseNamesAreNoIdentifiers) {
  InstallDictionary({{"Deutsch Sprache", "Deutsch"},
                     {"English", "English"},
                     {"Lang-2", "Zwei"},
                     {"Lang_2", "Zwo"},
                     {"2nd", "Zweite"}},
                    {{"&Neu...", "&Add...", "&Zwei...", "&Zwo...", "&Zweite..."}});
  TfrmConverter* w = Start();
  EXPECT_TRUE(backend().MessageBoxes.empty());
  EXPECT_TRUE(w->mmiLanguage->Visible());
  EXPECT_EQ(LanguageItems(w),
            (std::vector<std::string>{"mmiDeutsch_Sprache Deutsch [x]", "mmiEnglish English",
                                      "mmiLang_2 Zwei", "mmiLang_2_2 Zwo", "mmi2nd Zweite"}));
  // Each one is chosen by its item.
  w->LanguageClick(w->mmiLanguage->Items(3));
  EXPECT_EQ(w->bbnAdd->Caption(), "&Zwo...");
  w->LanguageClick(w->mmiLanguage->Items(0));
  EXPECT_EQ(w->bbnAdd->Caption(), "&Neu...");
  components::Free(w);
}

TEST_F(Localisation, AboutBoxInTheChosenLanguageWithOkUntranslated) {
  InstallShippedDictionary();
  TfrmConverter* w = Start();
  struct Seen {
    std::string caption, label1, label2, label3, label5, text, ok;
    int iconBits = 0, imageWidth = 0, imageHeight = 0;
    std::vector<int> offCentre;  // of the centred lines, in the language shown
  };
  auto look = [&](int language) {
    if (language >= 0) w->LanguageClick(w->mmiLanguage->Items(language));
    Seen s;
    backend().QueueModal([&](TCustomForm& f) {
      auto& a = dynamic_cast<TfrmAboutConverter&>(f);
      s = {a.Caption(),
           a.Label1->Caption(),
           a.Label2->Caption(),
           a.Label3->Caption(),
           a.Label5->Caption(),
           a.StaticText1->Caption(),
           a.bbnOk->Caption(),
           0,
           0,
           0,
           {}};
      s.iconBits = a.Image1->Picture()->Icon()->BitCount();
      s.imageWidth = a.Image1->Width();
      s.imageHeight = a.Image1->Height();
      for (TLabel* l : {a.Label2, a.Label3, a.Label5})
        s.offCentre.push_back(std::abs(2 * l->Left() + l->Width() - a.ClientWidth()));
      a.DialogKey(VK_RETURN);
    });
    w->mmiAboutClick(w->mmiAbout);
    return s;
  };
  Seen english = look(-1);
  EXPECT_EQ(english.caption, "About Formwright");
  EXPECT_EQ(english.label2, "Version " FORMWRIGHT_VERSION);
  EXPECT_EQ(english.ok, "OK");
  // The picture stored with the window: a 32 x 32 icon of 16 colours, the image sized to it.
  EXPECT_EQ(english.iconBits, 4);
  EXPECT_EQ(english.imageWidth, 32);
  EXPECT_EQ(english.imageHeight, 32);
  Seen spanish = look(3);
  EXPECT_EQ(spanish.caption, "Acerca de Formwright");
  EXPECT_EQ(spanish.label1, "Formwright");
  EXPECT_EQ(spanish.label2, "Versi\xF3n " FORMWRIGHT_VERSION);
  EXPECT_EQ(spanish.label3, "Hecho por el equipo de Formwright");
  EXPECT_EQ(spanish.label5, "Preguntas e informes: notas del proyecto");
  EXPECT_EQ(spanish.text.substr(0, 36), " Este programa se cre\xF3 con el compon");
  EXPECT_EQ(spanish.ok, "OK");  // not listed: it keeps its text, though the dictionary knows "OK"
  // In every language the centred lines fit the box and sit in its middle.
  for (const Seen& seen : {english, spanish, look(1), look(2)})
    for (int off : seen.offCentre) EXPECT_LE(off, 1) << seen.label5;
  EXPECT_EQ(backend().ModalForms, (std::vector<std::string>(4, "TfrmAboutConverter")));
  // The box is gone after it closed.
  EXPECT_EQ(w->FindComponent("frmAboutConverter"), nullptr);
}

// First starts through the program's entry point, with and without the shipped dictionary.
TEST_F(ProgramTest, FirstStartWithAndWithoutTheDictionary) {
  struct Seen {
    bool menu = false;
    std::vector<std::string> items;
    std::string lblDir;
    size_t rules = 0;
  } without, with;
  // The callback copies the values while the window is alive; the checks run after the program has
  // ended.
  EXPECT_EQ(RunProgram([&](TfrmConverter& w) {
              without = {w.mmiLanguage->Visible(), LanguageItems(&w), w.lblDir->Caption(),
                         static_cast<size_t>(CharactersList->Count())};
            }),
            0);
  EXPECT_FALSE(without.menu);
  EXPECT_TRUE(without.items.empty());
  EXPECT_EQ(without.lblDir, "Directory for convert files form:");
  EXPECT_EQ(without.rules, 4u);
  EXPECT_EQ(StoredLanguage(t.file("exe/Convert.cfg")), "none");

  // Removing the settings makes the second run a first start as well, and the fixture is set up
  // again by hand because one test holds two program runs.
  fs::remove(t.file("exe/Convert.cfg"));
  SetUp();
  InstallShippedDictionary();
  EXPECT_EQ(RunProgram([&](TfrmConverter& w) {
              with = {w.mmiLanguage->Visible(), LanguageItems(&w), w.lblDir->Caption(),
                      static_cast<size_t>(CharactersList->Count())};
              // Clicked after the values were copied, so the checks below still see English.
              // Position 2 is French in the shipped order, and that is the number expected in the
              // settings file.
              w.LanguageClick(w.mmiLanguage->Items(2));
            }),
            0);
  EXPECT_TRUE(with.menu);
  EXPECT_EQ(with.items, (std::vector<std::string>{"mmiEnglish English [x]", "mmiGerman Deutsch",
                                                  "mmiFrench Fran\xE7"
                                                  "ais",
                                                  "mmiSpanish Espa\xF1ol"}));
  EXPECT_EQ(with.lblDir, "Directory for convert files form:");
  EXPECT_EQ(with.rules, 4u);
  EXPECT_EQ(StoredLanguage(t.file("exe/Convert.cfg")), "2");
  EXPECT_TRUE(records->MessageBoxes.empty());
  EXPECT_TRUE(records->ModalForms.empty());
}

// A dictionary whose every question fails with a standard-library exception, as one that
// runs out of memory or whose storage fails would.
class FailingDictionary : public TItemSession {
 public:
  explicit FailingDictionary(std::function<void()> fail) : fail_(std::move(fail)) {}
  int GetLanguageCount() override {
    // The given function throws, so the return below is reached only if it does not.
    fail_();
    return 0;
  }

 private:
  std::function<void()> fail_;
};

TEST_F(Localisation, StandardLibraryErrorsAtStartUpAreReportedWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    std::string message;
  } cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
      {"system error",
       [] { throw std::system_error(EIO, std::generic_category(), "reading the dictionary"); },
       std::system_error(EIO, std::generic_category(), "reading the dictionary").what()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallDictionary({{"English", "English"}, {"German", "Deutsch"}}, {{"&Add...", "&Neu..."}});
    DictionaryRegistry->AddObject(t.file("exe/Convert.lgf"), new FailingDictionary(c.fail));
    backend().ExceptionReports.clear();
    auto box = QueueBox();
    TfrmConverter* w = Start();
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->text, c.message);
    EXPECT_TRUE(backend().ExceptionReports.empty());
    EXPECT_FALSE(w->mmiLanguage->Visible());
    EXPECT_EQ(w->LR->FileName(), "");
    EXPECT_EQ(Rows(w).size(), 4u);
    components::Free(w);
    DictionaryRegistry->Clear();
  }
}

}  // namespace
