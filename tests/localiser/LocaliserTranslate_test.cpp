/*
 * Checks how a TLingora turns single texts into another language, without any form being involved.
 * Each test registers dictionaries, points a TLingora at one by file name, picks a language and
 * compares both the text and the status that come back. TranslateString works from the language
 * state of the object, TranslateFromMain starts at the main language, and TranslateBetween takes
 * both columns by name. The word events and the search through other registered dictionaries are
 * tested on top of these calls.
 */
#include <string>
#include <vector>

#include "localiser/Localiser.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace lrtest;

namespace {

class TranslateTest : public LocaliserTest {
 protected:
  // Translates through TranslateString and returns the text and the status.
  std::pair<std::string, TStatusTranslate> Translate(TLingora& lr, const std::string& word) {
    // Starts as not translated, so a status of stTranslated in the result must have been set by
    // the call.
    TStatusTranslate st = stNotTranslated;
    std::string t;
    lr.TranslateString(nullptr, nullptr, word, st, t);
    return {t, st};
  }
};

// One TranslateString call makes two lookups, and each fires its own pair of events, even with no
// dictionary loaded; hence 2 and 2 for a single word.
TEST_F(TranslateTest, WithoutDictionaryTheWordComesBackAndEventsFireTwice) {
  TLingora lr(nullptr);
  int before = 0, after = 0;
  lr.OnWordTranslateBefore = [&](rtl::TObject*, TLanguage*, std::string&, bool&) { ++before; };
  lr.OnWordTranslateAfter = [&](rtl::TObject*, TLanguage*, std::string&, std::string&, TStatusTranslate&) {
    ++after;
  };
  EXPECT_EQ(Translate(lr, "Open"), std::make_pair(std::string("Open"), stNotTranslated));
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 2);
}

TEST_F(TranslateTest, AllFindOutsideTheUnitFindsNothing) {
  // Before the unit starts or after it has ended there is no registry to walk.
  ExitLocalisationUnit();
  TLingora lr(nullptr);
  lr.SetAllFind(true);
  EXPECT_EQ(Translate(lr, "Open"), std::make_pair(std::string("Open"), stNotTranslated));
}

// With no language chosen, current and main are both English, so "Open" stays as it is. "Close:"
// is not an entry; it is found as "Close" and gets its colon back, giving "Fermer:". After the
// switch to German, "Ouvrir" is in no English text, so it must first be recognised through French,
// the previous language.
TEST_F(TranslateTest, TextGoesThroughTheMainLanguage) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TLingora lr(nullptr);
  lr.SetFileName("dict.lgf");
  EXPECT_EQ(Translate(lr, "Open").first, "Open");
  lr.SetLanguageByName("French");
  struct Case {
    std::string word, translation;
    TStatusTranslate status;
  } french[] = {{"Open", "Ouvrir", stTranslated},
                {"Close:", "Fermer:", stTranslated},
                {"Unknown", "Unknown", stNotTranslated},
                {"42", "42", stNotTranslated}};
  for (const Case& c : french)
    EXPECT_EQ(Translate(lr, c.word), std::make_pair(c.translation, c.status)) << c.word;
  lr.SetLanguageByName("German");
  // A text still shown in French comes back in German.
  EXPECT_EQ(Translate(lr, "Ouvrir"), std::make_pair(std::string("Offnen"), stTranslated));
  EXPECT_EQ(Translate(lr, "Open").first, "Offnen");
  EXPECT_EQ(lr.TranslateString("Close"), "Schliessen");
}

TEST_F(TranslateTest, WordEventsCanRefuseOrReplace) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TLingora lr(nullptr);
  lr.SetFileName("dict.lgf");
  lr.SetLanguageByName("French");
  // Set to a value that a failed lookup would not give, so the check below can tell that a refused
  // call leaves the status alone. The refusal also discards the handler's "Close": the output is
  // the original "Open".
  TStatusTranslate st = stTranslated;
  std::string t;
  lr.OnWordTranslateBefore = [](rtl::TObject*, TLanguage*, std::string& word, bool& can) {
    word = "Close";
    can = false;
  };
  lr.TranslateFromMain(nullptr, nullptr, "Open", st, lr.CurrentLanguage(), t);
  EXPECT_EQ(t, "Open");
  EXPECT_EQ(st, stTranslated);  // the caller's value stays

  // Without a refusal the replaced word is the one looked up: "Open" becomes "Close", which gives
  // "Fermer". The after event sees that pair and has the last say on both text and status.
  lr.OnWordTranslateBefore = [](rtl::TObject*, TLanguage*, std::string& word, bool&) { word = "Close"; };
  std::vector<std::string> seen;
  lr.OnWordTranslateAfter = [&](rtl::TObject*, TLanguage* lng, std::string& word, std::string& tr,
                                TStatusTranslate& s) {
    seen.push_back(lng->Name + ":" + word + ">" + tr);
    tr = "[" + tr + "]";
    s = stOtherDictionary;
  };
  st = stNotTranslated;
  lr.TranslateFromMain(nullptr, nullptr, "Open", st, lr.CurrentLanguage(), t);
  EXPECT_EQ(t, "[Fermer]");
  EXPECT_EQ(st, stOtherDictionary);
  EXPECT_EQ(seen, std::vector<std::string>{"French:Close>Fermer"});
}

TEST_F(TranslateTest, BetweenNamedColumns) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TLingora lr(nullptr);
  lr.SetFileName("dict.lgf");
  struct Case {
    std::string source, target, translation, error;
  } cases[] = {
      {"English", "German", "Offnen", ""},
      {"French", "German", "Open", ""},   // "Open" is no French text
      {"English", "german", "Open", ""},  // the name matches only ignoring case: unchanged
      {"Klingon", "German", "Open", "Language not registration.\r\nThis is Klingon"},
      {"English", "Elvish", "Open", "Language not registration.\r\nThis is Elvish"},
  };
  for (const Case& c : cases) {
    TStatusTranslate st = stNotTranslated;
    // The marker shows that the output is written in each case. Even when a language name is
    // refused, t already holds the source word by the time the exception leaves the call.
    std::string t = "before";
    if (c.error.empty()) {
      lr.TranslateBetween(nullptr, nullptr, "Open", st, c.source, c.target, t);
    } else {
      EXPECT_THROW_MSG(lr.TranslateBetween(nullptr, nullptr, "Open", st, c.source, c.target, t),
                       ELangException, c.error);
    }
    EXPECT_EQ(t, c.translation) << c.source << ">" << c.target;
  }
  TStatusTranslate st = stNotTranslated;
  std::string t;
  // The main language is English, the first column, and the target is named in the call, so the
  // current language does not have to be French.
  lr.TranslateFromMainTo(nullptr, nullptr, "Save", st, "French", t);
  EXPECT_EQ(t, "Enregistrer");
}

// The second dictionary has French before English, so a match depends on column names and not on
// positions. "Help" is missing from the own dictionary, then found in extra.lgf as "Aide";
// third.lgf also has it, but is registered later and its "Aide (bis)" is not used.
TEST_F(TranslateTest, AllFindAsksEveryRegisteredDictionary) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  RegisterDictionary("extra.lgf", {{"French", "FR", "Francais"}, {"English", "EN", "English"}},
                     {{"Aide", "Help"}, {"Quitter", "Quit"}});
  RegisterDictionary("third.lgf", ThreeLanguages(),
                     {{"Help", "Aide (bis)", "Hilfe"}, {"Quit all", "Tout", ""}});
  TLingora lr(nullptr);
  lr.SetFileName("dict.lgf");
  lr.SetLanguageByName("French");
  // Until AllFind is on, only the loaded dictionary is asked, although the others are already
  // registered.
  EXPECT_EQ(Translate(lr, "Help"), std::make_pair(std::string("Help"), stNotTranslated));
  lr.SetAllFind(true);
  struct Case {
    std::string word, translation;
    TStatusTranslate status;
  } cases[] = {
      {"Open", "Ouvrir", stTranslated},         // the own dictionary answers
      {"Help", "Aide", stOtherDictionary},      // the first other dictionary that translates it
      {"Quit", "Quitter", stOtherDictionary},   // "Quit all" in the third does not count
      {"Quit all", "Tout", stOtherDictionary},  // "Quit" in the second only begins it
      {"Nothing", "Nothing", stNotTranslated},
  };
  for (const Case& c : cases) {
    TStatusTranslate st = stNotTranslated;
    std::string t;
    lr.TranslateFromMain(nullptr, nullptr, c.word, st, lr.CurrentLanguage(), t);
    EXPECT_EQ(std::make_pair(t, st), std::make_pair(c.translation, c.status)) << c.word;
  }
}

}  // namespace
