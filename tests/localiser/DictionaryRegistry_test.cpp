/*
 * Checks the global registry that maps file names to dictionaries, and the start and end of the
 * unit that owns it. Registering a name creates an empty dictionary in a new row; unregistering,
 * Clear and the unit's end release dictionaries and tell the listeners. The tests work through the
 * global DictionaryRegistry pointer, so those that end the unit start it again before they finish.
 */
#include "localiser/DictionaryRegistry.h"

#include <map>
#include <string>
#include <vector>

#include "localiser/DebugLog.h"
#include "localiser/Dictionary.h"
#include "localiser/Localiser.h"
#include "localiser/TranslatableClasses.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace lrtest;

namespace {

class RegistryTest : public LocaliserTest {};

TEST_F(RegistryTest, RegisterOncePerNameIgnoringCase) {
  TLangSession& reg = *DictionaryRegistry;
  EXPECT_EQ(reg.RegisterFile("C:/App/Convert.lgf"), 0);
  EXPECT_EQ(reg.RegisterFile("other.lgf"), 1);
  TItemSession* first = reg.DictionaryAt(0);
  // A known name gives -1, not its row. The row keeps the first spelling and the same dictionary
  // object, so pointers handed out earlier stay valid.
  EXPECT_EQ(reg.RegisterFile("c:/app/CONVERT.LGF"), -1);
  EXPECT_EQ(reg.Text(), "C:/App/Convert.lgf\r\nother.lgf\r\n");
  EXPECT_EQ(reg.DictionaryAt(0), first);
  EXPECT_EQ(first->GetLanguageCount(), 0);  // registering reads nothing
  // No path normalisation: another spelling of the same file is another dictionary.
  EXPECT_EQ(reg.RegisterFile("C:/App/../App/Convert.lgf"), 2);
}

TEST_F(RegistryTest, UnregisterReleasesOnlyAKnownName) {
  TLangSession& reg = *DictionaryRegistry;
  reg.RegisterFile("a.lgf");
  reg.RegisterFile("b.lgf");
  reg.UnregisterFile("c.lgf");
  EXPECT_EQ(reg.Count(), 2);
  reg.UnregisterFile("A.LGF");
  EXPECT_EQ(reg.Text(), "b.lgf\r\n");
  EXPECT_EQ(reg.FindDictionary("a.lgf"), nullptr);
  EXPECT_NE(reg.FindDictionary("b.lgf"), nullptr);
}

TEST_F(RegistryTest, RowsWithoutDictionaryAndFirstLanguageCount) {
  TLangSession& reg = *DictionaryRegistry;
  EXPECT_EQ(reg.FirstLanguageCount(), 0);
  // A row added as plain text has no dictionary behind it. FirstLanguageCount has to cope with the
  // null and answers 0.
  reg.Add("plain");
  EXPECT_EQ(reg.DictionaryAt(0), nullptr);
  EXPECT_EQ(reg.FirstLanguageCount(), 0);
  // Removed so that the dictionary registered next becomes row 0, the one FirstLanguageCount looks
  // at.
  reg.Delete(0);
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  EXPECT_EQ(reg.FirstLanguageCount(), 3);
  EXPECT_THROW(reg.DictionaryAt(1), rtl::EListError);
}

// Names the dictionaries as they are released, with the ones the registry still holds then.
class TReleaseWatcher : public TDictionaryListener {
 public:
  explicit TReleaseWatcher(TLangSession& reg) : reg_(reg) {}
  // Names are kept by dictionary pointer because the release callback receives the pointer alone.
  void Register(const std::string& name) { names_[reg_.DictionaryAt(reg_.RegisterFile(name))] = name; }
  void DictionaryReleasing(TItemSession* d) override {
    // A dictionary counts as held while the registry still finds the same pointer under its name.
    // The one being released is left out. When b goes, c has already gone and a is held, which
    // gives "b (a)".
    std::string still;
    for (const auto& [dictionary, name] : names_)
      if (reg_.FindDictionary(name) == dictionary && dictionary != d) still += name;
    seen.push_back(names_[d] + " (" + still + ")");
  }
  std::vector<std::string> seen;

 private:
  TLangSession& reg_;
  std::map<TItemSession*, std::string> names_;
};

TEST_F(RegistryTest, DictionariesAreReleasedLastRegisteredFirst) {
  const std::vector<std::string> order{"c (ab)", "b (a)", "a ()"};
  for (const bool atUnitEnd : {false, true}) {
    SCOPED_TRACE(atUnitEnd ? "unit end" : "Clear");
    // Fetched again in each round, since ending the unit destroys the registry and a reference to
    // it would dangle.
    TLangSession& reg = *DictionaryRegistry;
    TReleaseWatcher watcher(reg);
    reg.AddListener(&watcher);
    for (const char* name : {"a", "b", "c"}) watcher.Register(name);
    if (atUnitEnd) {
      ExitLocalisationUnit();
      StartLocalisationUnit();
    } else {
      reg.Clear();
      // The registry outlives this round but the watcher does not, so it has to be taken off the
      // list. In the other branch the registry itself goes away.
      reg.RemoveListener(&watcher);
    }
    EXPECT_EQ(watcher.seen, order);
  }
}

class TStartWatcher : public TDictionaryListener {
 public:
  void DictionaryReleasing(TItemSession*) override {
    // Runs inside the release callback and so records which globals exist at that moment,
    // something that cannot be seen once the unit has ended.
    seen.push_back(ClassRegistry != nullptr && LoggedLines != nullptr ? "alive" : "gone");
  }
  std::vector<std::string> seen;
};

TEST_F(RegistryTest, UnitStartsAndEndsInOrder) {
  EXPECT_EQ(DebugDialogSwitch, "-LRDEBUGDLG");
  ASSERT_NE(ClassRegistry, nullptr);
  ASSERT_NE(LoggedLines, nullptr);
  EXPECT_EQ(LoggedLines->Count(), 0);
  EXPECT_EQ(DictionaryRegistry->Count(), 0);
  EXPECT_EQ(ClassRegistry->IndexOf("TFORM"), 0);  // the defaults are in
  EXPECT_EQ(components::GetClass("TLingora"), TLingora::StaticClass());

  TStartWatcher watcher;
  DictionaryRegistry->AddListener(&watcher);
  DictionaryRegistry->RegisterFile("a.lgf");
  DictionaryRegistry->RegisterFile("b.lgf");
  ExitLocalisationUnit();
  // Dictionaries go first, while the other globals still exist.
  EXPECT_EQ(watcher.seen, (std::vector<std::string>{"alive", "alive"}));
  EXPECT_EQ(DictionaryRegistry, nullptr);
  EXPECT_EQ(ClassRegistry, nullptr);
  EXPECT_EQ(LoggedLines, nullptr);
  ExitLocalisationUnit();  // twice is harmless
  StartLocalisationUnit();
}

}  // namespace
