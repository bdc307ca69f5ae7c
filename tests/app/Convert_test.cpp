// The program's start-up and finalisation: the units started in order and undone in the
// reverse order, no unit relying on the order, and no window left when the first unit ends.

#include "app/Convert.h"

#include <algorithm>
#include <string>
#include <vector>

#include "convert/CharLo.h"
#include "localiser/DebugLog.h"
#include "localiser/DictionaryRegistry.h"
#include "localiser/LRmsg.h"
#include "localiser/TranslatableClasses.h"
#include "platform/components/FormResources.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Shared log of the fake units below; a test clears it before each run it checks.
std::vector<std::string> steps;
// When set, StartC throws before it logs, so a failed start leaves no "start C" entry.
bool failC = false;

void StartA() {
  steps.push_back("start A");
}
void StopA() {
  steps.push_back("stop A");
}
void StartB() {
  steps.push_back("start B");
}
void StopB() {
  steps.push_back("stop B");
}
void StartC() {
  if (failC) throw rtl::Exception("C failed");
  steps.push_back("start C");
}
void StopC() {
  steps.push_back("stop C");
}
void StartD() {
  steps.push_back("start D");
}

TEST(Units, StartInOrderStopInReverseAndUndoAFailedStart) {
  // D has no stop function, so stopping has to step over the null pointer, and no "stop D" is
  // expected in the log.
  static constexpr TUnitStep units[] = {
      {"A", StartA, StopA}, {"B", StartB, StopB}, {"C", StartC, StopC}, {"D", StartD, nullptr}};
  steps.clear();
  failC = false;
  StartUnits(units);
  StopUnits(units);
  EXPECT_EQ(steps, (std::vector<std::string>{"start A", "start B", "start C", "start D", "stop C", "stop B",
                                             "stop A"}));
  steps.clear();
  failC = true;
  EXPECT_THROW_MSG(StartUnits(units), rtl::Exception, "C failed");
  // StartUnits itself undoes the units that had started, B before A, and then lets the exception
  // through. C never finished starting, so its stop function is not run, and D is not reached.
  EXPECT_EQ(steps, (std::vector<std::string>{"start A", "start B", "stop B", "stop A"}));
}

class ProgramUnits : public apptest::ProgramTest {};

// Checks the order of the teardown from inside it: a window still open when the units stop must be
// destroyed while the tables, dictionaries and rules can still be used.
TEST_F(ProgramUnits, WindowsAreFreedWhileEveryUnitStands) {
  StartConverterUnits();
  EXPECT_NE(controls::Application, nullptr);
  EXPECT_NE(LRmsg::MessageDialogTables, nullptr);
  EXPECT_NE(ClassRegistry, nullptr);
  EXPECT_NE(LoggedLines, nullptr);
  EXPECT_NE(DictionaryRegistry, nullptr);
  EXPECT_NE(CharactersList, nullptr);
  for (const char* form : {"TfrmConverter", "TfrmOptions", "TfrmAboutConverter"})
    EXPECT_NE(components::FindFormResource(form), nullptr) << form;

  std::string seenAtDestruction;
  // Owned by Application and never deleted here, so it is the stopping of the units that destroys
  // it.
  auto* window = new controls::TForm(controls::Application);
  // Runs during StopConverterUnits and adds one word for each global that is still set. A unit
  // stopped too early would leave its word out of the string.
  window->OnDestroy = [&](components::TObject*) {
    seenAtDestruction = std::string(LRmsg::MessageDialogTables ? "tables " : "") +
                        (DictionaryRegistry ? "dictionaries " : "") + (CharactersList ? "rules" : "");
  };
  StopConverterUnits();
  EXPECT_EQ(seenAtDestruction, "tables dictionaries rules");
  EXPECT_EQ(controls::Application, nullptr);
  EXPECT_EQ(LRmsg::MessageDialogTables, nullptr);
  EXPECT_EQ(ClassRegistry, nullptr);
  EXPECT_EQ(DictionaryRegistry, nullptr);
  EXPECT_EQ(CharactersList, nullptr);
}

// No unit relies on one started after it or stopped before it: the program's order is the
// one its design gives, and any other order of starting, and stopping in the reverse or in
// the same order, runs the window, its dictionary and a language switch just as well and
// leaves nothing behind. What must come first, the windows going before any unit stops, is
// the test above.
TEST_F(ProgramUnits, TheWindowRunsWhateverTheOrderOfTheUnits) {
  InstallShippedDictionary();
  auto byName = [](const TUnitStep& a, const TUnitStep& b) { return std::string(a.Name) < b.Name; };
  std::vector<TUnitStep> order(ConverterUnits().begin(), ConverterUnits().end());
  ASSERT_EQ(order.size(), 5u);
  std::sort(order.begin(), order.end(), byName);
  int runs = 0;
  do {
    for (const bool reverse : {true, false}) {
      std::string names;
      for (const TUnitStep& u : order) names += std::string(u.Name) + " ";
      SCOPED_TRACE(names + (reverse ? "stopped in reverse" : "stopped in order"));
      StartUnits(order);
      auto* w = controls::Application->CreateForm<TfrmConverter>();
      w->Show();
      ASSERT_TRUE(w->mmiLanguage->Visible());
      ASSERT_GE(w->mmiLanguage->Count(), 2);
      const std::string english = w->bbnAdd->Caption();
      w->LanguageClick(w->mmiLanguage->Items(1));
      EXPECT_NE(w->bbnAdd->Caption(), english);
      EXPECT_EQ(CharactersList->Count(), 4);
      components::Free(w);
      frmConverter = nullptr;
      if (reverse) {
        StopUnits(order);
      } else {
        for (const TUnitStep& u : order)
          if (u.Stop) u.Stop();
      }
      EXPECT_EQ(controls::Application, nullptr);
      EXPECT_EQ(LRmsg::MessageDialogTables, nullptr);
      EXPECT_EQ(ClassRegistry, nullptr);
      EXPECT_EQ(DictionaryRegistry, nullptr);
      EXPECT_EQ(LoggedLines, nullptr);
      EXPECT_EQ(CharactersList, nullptr);
      ++runs;
    }
  } while (std::next_permutation(order.begin(), order.end(), byName));
  EXPECT_EQ(runs, 240);
}

TEST_F(ProgramUnits, TheWholeProgramThroughItsEntryPoint) {
  std::vector<std::string> seen;
  // The handler runs inside ConverterMain, while the units are up, so it notes the state as text
  // for checking after the program has ended.
  EXPECT_EQ(RunProgram([&](TfrmConverter& w) {
              seen.push_back(std::string(w.Visible() ? "shown" : "hidden") + ", " +
                             std::to_string(CharactersList->Count()) + " rules, tables " +
                             (LRmsg::MessageDialogTables ? "set up" : "missing"));
              // Clicking the exit item is how this user ends the program; the expected exit code
              // is 0.
              w.mmiExit->Click();
            }),
            0);
  // One element means the main loop handler ran exactly once. The four rules are what the program
  // starts with when the temporary user folder holds no settings.
  EXPECT_EQ(seen, std::vector<std::string>{"shown, 4 rules, tables set up"});
  EXPECT_EQ(frmConverter, nullptr);
  EXPECT_EQ(LRmsg::MessageDialogTables, nullptr);
  EXPECT_EQ(DictionaryRegistry, nullptr);
  // The reports are copied into records by the backend's destructor, so they can be read only now
  // that the program has ended.
  EXPECT_TRUE(records->ExceptionReports.empty());
}

}  // namespace
