// Localisers on real dictionary files, written by the storage code.

#include <string>
#include <vector>

#include "localiser/Dictionary.h"
#include "localiser/Localiser.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace lrtest;

namespace {

class DictionaryFileTest : public LocaliserTest {
 protected:
  // Writes a dictionary file of the sample languages and rows (plus extra rows).
  std::string WriteDictionary(const std::string& name,
                              const std::vector<std::vector<std::string>>& extra = {}) {
    std::vector<std::vector<std::string>> rows = SampleRows();
    rows.insert(rows.end(), extra.begin(), extra.end());
    return WriteDictionaryFile(dir.file(name), ThreeLanguages(), rows);
  }
};

TEST_F(DictionaryFileTest, NamesDifferingInCaseShareOneDictionaryReadOnce) {
  const std::string path = WriteDictionary("bin/Convert.lgf");
  TLingora first(nullptr);
  first.SetFileName(path);
  // Another file under the same name would now be read, if anything read it again.
  WriteDictionary("bin/Convert.lgf", {{"Quit", "Quitter", "Beenden"}});
  std::string upper = path;
  upper.replace(upper.size() - 11, 11, "CONVERT.LGF");
  TLingora second(nullptr);
  second.SetFileName(upper);
  ASSERT_EQ(DictionaryRegistry->Count(), 1);
  second.SetLanguageByName("German");
  EXPECT_EQ(second.TranslateString("Open"), "Offnen");
  EXPECT_EQ(second.TranslateString("Quit"), "Quit");
}

TEST_F(DictionaryFileTest, RelativeAndAbsoluteNamesAreTwoDictionaries) {
  const std::string path = WriteDictionary("bin/dict.lgf");
  TLingora relative(nullptr);
  relative.SetFileName("dict.lgf");  // found in the executable's folder
  TLingora absolute(nullptr);
  absolute.SetFileName(path);
  ASSERT_EQ(DictionaryRegistry->Count(), 2);
  EXPECT_NE(DictionaryRegistry->DictionaryAt(0), DictionaryRegistry->DictionaryAt(1));
  // A word added to one is not in the other; AllFind finds it through the registry.
  TLanguageWord quit;
  for (const char* t : {"Quit", "Quitter", "Beenden"}) quit.Add(t);
  DictionaryRegistry->DictionaryAt(1)->AddEntry(quit);
  relative.SetLanguageByName("French");
  EXPECT_EQ(relative.TranslateString("Quit"), "Quit");
  relative.SetAllFind(true);
  TStatusTranslate st = stNotTranslated;
  std::string t;
  relative.TranslateString(nullptr, nullptr, "Quit", st, t);
  EXPECT_EQ(t, "Quitter");
  EXPECT_EQ(st, stOtherDictionary);
}

TEST_F(DictionaryFileTest, FailedOrEmptyLoadIsNotRetried) {
  const std::string missing = dir.file("bin/missing.lgf");
  const std::string broken = dir.write("bin/broken.lgf", "not a dictionary");
  TLingora a(nullptr);
  EXPECT_THROW_MSG(a.SetFileName(missing), ELangException, "Languages is absent in dictionary.");
  EXPECT_THROW_MSG(
      a.SetFileName(broken), ELangException,
      "Format " + broken + " is not a dictinary format: Stream read error at byte 0: unknown value tag 0x6E");
  EXPECT_EQ(DictionaryRegistry->Count(), 2);
  // The files appear meanwhile, in good order; the registered names are not read again.
  WriteDictionary("bin/missing.lgf");
  WriteDictionary("bin/broken.lgf");
  for (const std::string& name : {missing, broken}) {
    TLingora later(nullptr);
    EXPECT_THROW_MSG(later.SetFileName(name), ELangException, "Languages is absent in dictionary.");
  }
  // A failed load leaves the name set and the languages as they were.
  EXPECT_EQ(a.FileName(), broken);
  EXPECT_EQ(a.MainLanguage()->Name, "");
}

TEST_F(DictionaryFileTest, MainWindowStartsInEnglish) {
  WriteDictionary("bin/Convert.lgf");
  TTestWindow window(nullptr);
  window.Caption = "Main window";
  auto* lr = new TLingora(&window);
  auto* label = new TTestLabel(&window);
  label->SetName("lblOpen");
  label->Caption = "Open";
  lr->GetListComponents()->Add("lblOpen");
  lr->SetLangMainName("English");
  lr->SetFileName(dir.file("bin/Convert.lgf"));
  lr->SetLanguageByIndex(2);
  EXPECT_EQ(window.Caption, "Hauptfenster");
  EXPECT_EQ(label->Caption, "Offnen");
  EXPECT_FALSE(DictionaryRegistry->DictionaryAt(0)->Modified);
}

}  // namespace
