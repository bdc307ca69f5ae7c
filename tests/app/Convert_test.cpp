// The program's start-up and finalisation: the units in their order, undone in the
// reverse order, and no window left when the first unit ends.

#include "app/Convert.h"

#include <string>
#include <vector>

#include "convert/CharLo.h"
#include "localiser/LRmainClasses.h"
#include "localiser/LRmainLog.h"
#include "localiser/LRmainRegistry.h"
#include "localiser/LRmsg.h"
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

TEST(Units, TheProgramsUnitsInStartUpOrder) {
  std::vector<std::string> names;
  for (const TUnitStep& u : ConverterUnits()) names.push_back(u.Name);
  // The window layer, then the message dialog's tables, the localisation unit, the rules
  // and the windows' definitions.
  EXPECT_EQ(names, (std::vector<std::string>{"Controls", "LRmsg", "LRmain", "CharLo", "Forms"}));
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
