// The shipped interface dictionary: it knows every text the windows and messages show, in
// every language, and nothing else; its texts come out in the ANSI code page.

#include "app/InterfaceDictionary.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/About.h"
#include "app/Main.h"
#include "app/Options.h"
#include "convert/BatchRun.h"
#include "localiser/Dictionary.h"
#include "localiser/LRmsg.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace controls;
using apptest::AppTest;

// The texts a localiser translates on its window: the window's own caption and hint, and
// the captions and hints of the listed components.
void WindowTexts(TForm& window, TLingora& lr, std::set<std::string>& texts) {
  // Empty captions and hints are left out, because the set is later compared with the dictionary's
  // entries.
  auto add = [&](const std::string& text) {
    if (!text.empty()) texts.insert(text);
  };
  add(window.Caption());
  add(window.Hint());
  TListComponents& listed = *lr.GetListComponents();
  for (int i = 0; i < listed.Count(); ++i) {
    components::TComponent* c = window.FindComponent(listed.Strings(i));
    // A fatal assertion leaves only this function; the calling test goes on with the texts
    // gathered so far.
    ASSERT_NE(c, nullptr) << listed.Strings(i);
    // Controls and menu items are cast separately to reach their captions and hints. A listed
    // component of any other class adds nothing.
    if (auto* control = dynamic_cast<TControl*>(c)) {
      add(control->Caption());
      add(control->Hint());
    } else if (auto* item = dynamic_cast<TMenuItem*>(c)) {
      add(item->Caption());
      add(item->Hint());
    }
  }
}

class InterfaceDictionary : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // If the load fails here, googletest skips the test body.
    ASSERT_TRUE(dictionary.LoadFromFile(FORMWRIGHT_INTERFACE_DICTIONARY));
  }
  // The entry's text in a column, or "(no entry)".
  std::string Text(const std::string& english, int column) {
    TLanguageList& langs = *dictionary.GetLanguages();
    // Entries are looked up by their text in column 0, the English one. Text("&Delete", 1) finds
    // the entry by "&Delete" and returns its German text.
    TLanguageItem* entry = dictionary.FindEntry(english, *langs.Language(0));
    // A marker rather than an empty string, so that a missing entry can be told from one whose
    // text is empty.
    if (!entry) return "(no entry)";
    std::string text;
    entry->GetText(*langs.Language(column), text);
    return text;
  }
  TItemSession dictionary;
};

TEST_F(InterfaceDictionary, ColumnsAreNamedTaggedAndCaptionedInTheAnsiCodePage) {
  // Expected values are single-byte ANSI, such as \xE7 for the c with cedilla. That literal is
  // split because the "a" after it would otherwise be read as another hex digit.
  struct Case {
    const char *name, *caption, *tag;
  } cases[] = {{"English", "English", "-English:"},
               {"German", "Deutsch", "-German:"},
               {"French",
                "Fran\xE7"
                "ais",
                "-French:"},
               {"Spanish", "Espa\xF1ol", "-Spanish:"}};
  TLanguageList& langs = *dictionary.GetLanguages();
  ASSERT_EQ(langs.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const TLanguage& l = *langs.Language(i);
    EXPECT_EQ(l.Name, cases[i].name);
    EXPECT_EQ(l.Caption, cases[i].caption);
    EXPECT_EQ(l.Tag, cases[i].tag);
    EXPECT_TRUE(l.Numbered && !l.IsRemark);
  }
  EXPECT_EQ(Text("&Delete", 1), "&L\xF6schen");
  EXPECT_EQ(Text("Add new item", 2), "Ajouter un \xE9l\xE9ment");
  EXPECT_EQ(Text("&Yes", 3), "&S\xED");
  EXPECT_EQ(
      Text(kSummaryTemplate, 1),
      "Umwandlung beendet. Gefundene Dateien: %s\r\n Umgewandelte Dateien: %s\r\n Fehlerhafte Dateien: %s");
}

TEST_F(InterfaceDictionary, KnowsEveryTextOfTheProgramInEveryLanguageAndNothingElse) {
  std::set<std::string> texts;
  {
    TfrmConverter* main = Create();
    WindowTexts(*main, *main->LR, texts);
    components::TOwnedPtr<TfrmOptions> options(new TfrmOptions(nullptr));
    WindowTexts(*options, *options->LR, texts);
    components::TOwnedPtr<TfrmAboutConverter> about(new TfrmAboutConverter(nullptr));
    WindowTexts(*about, *about->LR, texts);
  }
  // Texts the code shows.
  for (const char* text : {kSummaryTemplate, kBrowseTitle, kLinesSuffix, kAddItemCaption, kEditItemCaption,
                           kTitleBarMessage, kPatternMessage, kOwnKeyMessage, kStopCaption, kStoppedMessage})
    texts.insert(text);
  for (const std::string& title : LRmsg::MessageDialogTables->Titles)
    if (!title.empty()) texts.insert(title);
  for (const std::string& caption : LRmsg::MessageDialogTables->ButtonCaptions) texts.insert(caption);
  texts.insert("Formwright");  // the application's title, the title of a box of kind Custom

  for (const std::string& text : texts)
    for (int column = 0; column < 4; ++column) {
      const std::string translated = Text(text, column);
      EXPECT_NE(translated, "(no entry)") << text;
      EXPECT_FALSE(translated.empty()) << text << " in column " << column;
      if (column == 0) {
        EXPECT_EQ(translated, text);
      }
    }
  // The English column holds the program's texts and nothing else.
  std::set<std::string> english;
  const TLanguage& en = *dictionary.GetLanguages()->Language(0);
  for (int e = 0; e < dictionary.EntryCount(); ++e) {
    std::string text;
    dictionary.GetEntryText(e, en, text);
    english.insert(text);
  }
  EXPECT_EQ(english, texts);
}

// The letter after the "&" of a caption (a doubled "&&" is a plain "&"), lower-cased in the
// ANSI code page; 0 when the caption has none.
unsigned char Accelerator(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    auto c = static_cast<unsigned char>(caption[i + 1]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) c = static_cast<unsigned char>(c + 32);
    return c;
  }
  return 0;
}

// The captions that answer one key press together: a window's controls with the items of
// its menu bar (Alt and the letter), and the items of each menu that opens.
std::vector<std::vector<std::string>> AcceleratorScopes(TForm& window) {
  std::vector<std::vector<std::string>> scopes(1);
  for (int i = 0; i < window.ComponentCount(); ++i) {
    components::TComponent* c = window.Components(i);
    if (auto* control = dynamic_cast<TControl*>(c)) scopes[0].push_back(control->Caption());
    if (auto* item = dynamic_cast<TMenuItem*>(c); item && item->Count() > 0) {
      std::vector<std::string> menu;
      for (int k = 0; k < item->Count(); ++k) menu.push_back(item->Items(k)->Caption());
      scopes.push_back(menu);
    }
  }
  if (TMainMenu* bar = window.Menu())
    for (int k = 0; k < bar->Items()->Count(); ++k) scopes[0].push_back(bar->Items()->Items(k)->Caption());
  return scopes;
}

// In no language does one key stand for two captions of a window or a menu: the key would
// then only move the focus between them.
TEST_F(InterfaceDictionary, NoWindowHoldsTwoCaptionsWithOneAcceleratorInAnyLanguage) {
  TfrmConverter* main = Create();
  components::TOwnedPtr<TfrmOptions> options(new TfrmOptions(nullptr));
  components::TOwnedPtr<TfrmAboutConverter> about(new TfrmAboutConverter(nullptr));
  std::vector<std::vector<std::string>> scopes;
  for (TForm* window : std::initializer_list<TForm*>{main, options.get(), about.get()})
    for (auto& scope : AcceleratorScopes(*window)) scopes.push_back(std::move(scope));
  // During a run the Convert button and menu item read Stop, beside the same captions.
  for (std::size_t s : {std::size_t(0), std::size_t(1)}) {
    std::vector<std::string> running = scopes[s];
    std::replace(running.begin(), running.end(), std::string("&Convert"), std::string(kStopCaption));
    scopes.push_back(running);
  }
  // The buttons of a question box.
  const auto& buttons = LRmsg::MessageDialogTables->ButtonCaptions;
  scopes.push_back({buttons[mbYes], buttons[mbNo], buttons[mbOK], buttons[mbCancel]});
  int keyed = 0;
  for (int column = 0; column < 4; ++column) {
    const std::string language = dictionary.GetLanguages()->Language(column)->Name;
    for (const auto& scope : scopes) {
      std::map<unsigned char, std::string> taken;
      for (const std::string& english : scope) {
        if (english.empty()) continue;
        const std::string caption = Text(english, column);
        const unsigned char key = Accelerator(caption);
        if (key == 0) continue;
        ++keyed;
        const auto [at, fresh] = taken.emplace(key, caption);
        EXPECT_TRUE(fresh) << language << ": \"" << caption << "\" and \"" << at->second << "\" share Alt+"
                           << static_cast<char>(key);
      }
    }
  }
  EXPECT_GE(keyed, 4 * 11);  // every language's accelerators were looked at
}

TEST(MakeInterfaceDictionary, RefusesIncompleteOrUnreadableText) {
  fwtest::TempDir t;
  struct Case {
    const char* what;
    std::string text;  // empty: no input file
    std::string error;
  } cases[] = {
      {"missing language", "-English:>Open\n-German:>Offnen\n-French:>Ouvrir\n\n",
       ": the entry \"Open\" has no Spanish text"},
      {"column of its own", "-English:>Open\n-Latin:>Aperi\n\n", ": the file adds columns of its own"},
      {"no file", "", ""},
  };
  // Each case gets an input file named after it. Where text is empty no file is written, so the
  // maker meets a missing input and reports "Cannot read" with the path; the other errors are the
  // path followed by the case's message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = t.file(std::string(c.what) + ".lgt");
    if (!c.text.empty()) t.write(std::string(c.what) + ".lgt", c.text);
    std::string error;
    EXPECT_FALSE(MakeInterfaceDictionary(in, t.file("out.lgf"), error));
    EXPECT_EQ(error, c.text.empty() ? "Cannot read " + in : in + c.error);
    // A refused input must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(t.file("out.lgf")));
  }
  // The input is UTF-8 and the dictionary ANSI: the two bytes \xC3\x96 must come out as the single
  // byte \xD6.
  t.write("ok.lgt",
          "-English:>Open\n-German:>\xC3\x96"
          "ffnen\n-French:>Ouvrir\n-Spanish:>Abrir\n");
  std::string error;
  ASSERT_TRUE(MakeInterfaceDictionary(t.file("ok.lgt"), t.file("out.lgf"), error)) << error;
  TItemSession d;
  ASSERT_TRUE(d.LoadFromFile(t.file("out.lgf")));
  std::string german;
  d.GetEntryText(0, *d.GetLanguages()->Language(1), german);
  EXPECT_EQ(german,
            "\xD6"
            "ffnen");
  // The intermediate file beside the output must be gone after a successful run.
  EXPECT_FALSE(std::filesystem::exists(t.file("out.lgf.ansi.lgt")));
}

}  // namespace
