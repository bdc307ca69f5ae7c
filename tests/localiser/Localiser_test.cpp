/*
 * Checks the state a TLingora keeps and how it changes: main, current and previous language, the
 * component list, the debug switches and the list of texts not to translate. Setting the file name
 * loads a registered dictionary and sets all three languages to the main one; a later switch moves
 * the current language to previous, fires the events and translates the owner window. The settings
 * for the main language must therefore be in place before the file name. Tests that need a window
 * create the TLingora with that window as owner and leave its disposal to it; the others use a
 * local object without owner.
 */
#include "localiser/Localiser.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/components/FormReader.h"
#include "platform/components/FormWriter.h"
#include "platform/rtl/Program.h"
#include "platform/streaming/ObjectText.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace lrtest;

namespace {

class LingoraTest : public LocaliserTest {};

// An argument counts only as a whole, ignoring case. "-LRDEBUGDLG" begins with "-LRDEBUG" yet
// turns on the dialog alone, while a missing dash or a trailing space means no match.
TEST_F(LingoraTest, DebugSwitchesComeFromTheArgumentsInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    bool log, dialog;
  } cases[] = {
      {{}, false, false},
      {{"-lrdebug"}, true, false},
      {{"-LRDEBUGDLG"}, false, true},
      {{"-LrDebugDlg", "-LRDEBUG"}, true, true},
      {{"LRDEBUG", "-LRDEBUG "}, false, false},
  };
  for (const Case& c : cases) {
    // The arguments must be replaced before the TLingora is built, because its constructor reads
    // them.
    SetArguments(c.args);
    TLingora lr(nullptr);
    EXPECT_EQ(lr.DebugLog, c.log) << testing::PrintToString(c.args);
    EXPECT_EQ(lr.DebugDialog, c.dialog) << testing::PrintToString(c.args);
  }
}

// A name is matched ignoring case, a number counts columns from 0, and with neither set ("" and
// -1) the first column is taken. With three columns 2 is the last valid number, so 3 is refused.
TEST_F(LingoraTest, MainLanguageFollowsNameNumberOrFirstColumn) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  struct Case {
    std::string name;
    int number;
    std::string main;   // expected main language, or
    std::string error;  // expected message
  } cases[] = {
      {"", -1, "English", ""},
      {"French", -1, "French", ""},
      {"german", -1, "German", ""},
      {"", 1, "French", ""},
      {"", 2, "German", ""},
      {"Klingon", -1, "", "Languages not exist in dictionary:Klingon."},
      {"", 3, "", "Languages not exist in dictionary:3."},
  };
  for (const Case& c : cases) {
    TLingora lr(nullptr);
    lr.SetLangMainName(c.name);
    // Setting -1 after a name does not clear that name, otherwise the "French" row would end up
    // with English.
    lr.SetLangMainNumber(c.number);
    if (c.error.empty()) {
      lr.SetFileName("dict.lgf");
      EXPECT_EQ(lr.MainLanguage()->Name, c.main);
      EXPECT_EQ(lr.CurrentLanguage()->Name, c.main);
      EXPECT_EQ(lr.PreviousLanguage()->Name, c.main);
      // Where the main language is English this proves that the TLingora holds its own language
      // object rather than the dictionary's. In the other rows the pointers would differ anyway.
      EXPECT_NE(lr.MainLanguage(), DictionaryRegistry->DictionaryAt(0)->GetLanguages()->Language(0));
    } else {
      EXPECT_THROW_MSG(lr.SetFileName("dict.lgf"), ELangException, c.error);
      // The name stays set, the languages keep their earlier (empty) values.
      EXPECT_EQ(lr.FileName(), "dict.lgf");
      EXPECT_EQ(lr.MainLanguage()->Name, "");
    }
    EXPECT_EQ(lr.CurrentLangName(), "");  // loading applies nothing
  }
}

// The column is found by its whole name, ignoring case: "Statistics" counts, while "STATISTICS2"
// and "STAT" do not. The index starts at 0, and -1 stands for no such column.
TEST_F(LingoraTest, StatisticsIndexIsThePositionOfTheStatisticsColumnOfTheLoadedDictionary) {
  struct Case {
    const char* file;
    std::vector<Column> columns;
    int index;
  } cases[] = {
      {"none.lgf", ThreeLanguages(), -1},
      {"last.lgf", {{"English", "EN", "English"}, {"French", "FR", "F"}, {"STATISTICS", "ST", "S"}}, 2},
      {"first.lgf", {{"STATISTICS", "ST", "S"}, {"English", "EN", "English"}}, 0},
      {"case.lgf", {{"English", "EN", "English"}, {"Statistics", "ST", "S"}}, 1},
      {"like.lgf", {{"English", "EN", "English"}, {"STATISTICS2", "ST", "S"}, {"STAT", "S2", "S"}}, -1},
  };
  // Gives each dictionary a single row with as many texts as it has columns.
  for (const Case& c : cases)
    RegisterDictionary(c.file, c.columns, {std::vector<std::string>(c.columns.size(), "Open")});
  TLingora lr(nullptr);
  // In first.lgf the first column is STATISTICS, so the main language is named here instead of
  // being left to the first column.
  lr.SetLangMainName("English");
  EXPECT_EQ(lr.StatisticsIndex(), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    lr.SetFileName(c.file);  // each load sets it afresh, also back to -1
    EXPECT_EQ(lr.StatisticsIndex(), c.index);
  }
}

// Setting a number empties the name, and setting a name puts the number back to -1. An empty name
// is no choice, so the last step leaves number 1 in place.
TEST_F(LingoraTest, NameAndNumberExcludeEachOther) {
  TLingora lr(nullptr);
  lr.SetLangMainNumber(2);
  lr.SetLangMainName("French");
  EXPECT_EQ(lr.LangMainNumber(), -1);
  lr.SetLangMainNumber(1);
  EXPECT_EQ(lr.LangMainName(), "");
  lr.SetLangMainName("");
  EXPECT_EQ(lr.LangMainNumber(), 1);
}

// The main language is chosen only while a dictionary loads. Number 2 would give German, but since
// the file name is the same nothing is loaded and French, from number 1, remains. Clearing the
// name keeps both the languages and the registered dictionary.
TEST_F(LingoraTest, SameOrEmptyFileNameChangesNothing) {
  TItemSession& d = RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TLingora lr(nullptr);
  lr.SetLangMainNumber(1);
  lr.SetFileName("dict.lgf");
  lr.SetLangMainNumber(2);
  lr.SetFileName("dict.lgf");  // unchanged: no reload, main stays French
  EXPECT_EQ(lr.MainLanguage()->Name, "French");
  lr.SetFileName("");
  EXPECT_EQ(lr.FileName(), "");
  EXPECT_EQ(lr.MainLanguage()->Name, "French");
  EXPECT_EQ(DictionaryRegistry->DictionaryAt(0), &d);
}

// The setters take a language from the dictionary but store a copy, so the pointers differ while
// the names agree. After the switch the state is main English, current French, previous English,
// and each later step is checked against that.
TEST_F(LingoraTest, MainAndPreviousLanguageAreReplacedByCopies) {
  TItemSession& d = RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TLanguage* french = d.GetLanguages()->Language(1);
  TLanguage* german = d.GetLanguages()->Language(2);
  TTestWindow window(nullptr);
  auto* lr = new TLingora(&window);
  lr->SetFileName("dict.lgf");
  lr->SetLanguageByName("French");
  // At run time only the main language changes: texts shown stay translatable from where
  // they are.
  lr->SetMainLanguage(german);
  EXPECT_EQ(lr->MainLanguage()->Name, "German");
  EXPECT_NE(lr->MainLanguage(), german);
  EXPECT_EQ(lr->CurrentLanguage()->Name, "French");
  EXPECT_EQ(lr->PreviousLanguage()->Name, "English");
  lr->SetPreviousLanguage(german);
  EXPECT_EQ(lr->PreviousLanguage()->Name, "German");
  // While designing, the window shows the main language: all three follow.
  window.SetDesigning(true);
  lr->SetMainLanguage(french);
  EXPECT_EQ(lr->CurrentLanguage()->Name, "French");
  EXPECT_EQ(lr->PreviousLanguage()->Name, "French");
  // Here the argument is the very object that would be replaced, so the setter has to notice this
  // and leave it alive.
  lr->SetMainLanguage(lr->MainLanguage());  // its own object: nothing
  EXPECT_EQ(lr->MainLanguage()->Name, "French");
}

// While the owner is being designed, setting the file name does not touch the registry, and the
// absence of such a dictionary raises no error.
TEST_F(LingoraTest, DesigningLoadsNothing) {
  TTestWindow window(nullptr);
  auto* lr = new TLingora(&window);
  window.SetDesigning(true);
  lr->SetFileName("dict.lgf");
  EXPECT_EQ(DictionaryRegistry->Count(), 0);
}

// The first switch leaves previous English and current French. The second therefore reports
// English>German before, but French>German after, and moves previous on to French. The third
// starts from previous French and current German, which gives French>German and then
// German>German.
TEST_F(LingoraTest, SwitchingFiresEventsAndUpdatesLanguages) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TTestWindow window(nullptr);
  auto* lr = new TLingora(&window);
  lr->SetFileName("dict.lgf");
  std::vector<std::string> calls;
  lr->OnLangChangeBefore = [&](rtl::TObject* sender, TLanguage* lng, TLanguage*& newLng, bool&) {
    EXPECT_EQ(sender, lr);
    calls.push_back("before " + lng->Name + ">" + newLng->Name);
  };
  lr->OnLangChangeAfter = [&](rtl::TObject*, TLanguage*& lng, TLanguage*& newLng) {
    calls.push_back("after " + lng->Name + ">" + newLng->Name);
  };
  lr->SetLanguageByIndex(1);
  // Switching by name ignores case, so "german" reaches the same column as "German".
  lr->SetLanguageByName("german");
  lr->SetLanguageByName("German");  // the current language again runs the whole switch
  // The before event names the previous language, the after event the one just left.
  EXPECT_EQ(calls, (std::vector<std::string>{"before English>French", "after English>French",
                                             "before English>German", "after French>German",
                                             "before French>German", "after German>German"}));
  EXPECT_EQ(lr->CurrentLangName(), "German");
  EXPECT_EQ(lr->CurrentLangNumber(), 2);
  EXPECT_EQ(lr->MainLanguage()->Name, "English");
}

TEST_F(LingoraTest, CancelledSwitchChangesNothingAndSubstituteIsApplied) {
  TItemSession& d = RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TTestWindow window(nullptr);
  window.Caption = "Main window";
  auto* lr = new TLingora(&window);
  lr->SetFileName("dict.lgf");
  bool afterCalled = false;
  lr->OnLangChangeAfter = [&](rtl::TObject*, TLanguage*&, TLanguage*&) { afterCalled = true; };

  lr->OnLangChangeBefore = [](rtl::TObject*, TLanguage*, TLanguage*&, bool& canChange) { canChange = false; };
  lr->SetLanguageByIndex(1);
  EXPECT_FALSE(afterCalled);
  // The applied language name is still empty because loading sets the language objects without
  // applying one. A refused switch must not fill it in.
  EXPECT_EQ(lr->CurrentLangName(), "");
  EXPECT_EQ(lr->CurrentLanguage()->Name, "English");
  EXPECT_EQ(lr->PreviousLanguage()->Name, "English");
  EXPECT_EQ(window.Caption, "Main window");

  // The handler's choice wins over the requested index: 1 asks for French, but the window is
  // translated to German.
  TLanguage* german = d.GetLanguages()->Language(2);
  lr->OnLangChangeBefore = [&](rtl::TObject*, TLanguage*, TLanguage*& newLng, bool&) { newLng = german; };
  lr->SetLanguageByIndex(1);
  EXPECT_TRUE(afterCalled);
  EXPECT_EQ(lr->CurrentLangName(), "German");
  EXPECT_EQ(window.Caption, "Hauptfenster");

  // The handler may hand back the language it was shown (our own previous-language copy).
  std::string applied;
  // The object handed back is the previous-language copy, which this same switch replaces with
  // German. Its content must be taken over before that happens, or the new current language would
  // be lost.
  lr->OnLangChangeBefore = [](rtl::TObject*, TLanguage* lng, TLanguage*& newLng, bool&) { newLng = lng; };
  lr->OnLangChangeAfter = [&](rtl::TObject*, TLanguage*&, TLanguage*& newLng) { applied = newLng->Name; };
  lr->SetLanguageByIndex(1);
  EXPECT_EQ(applied, "English");
  EXPECT_EQ(lr->CurrentLangName(), "English");
  EXPECT_EQ(lr->PreviousLanguage()->Name, "German");
  EXPECT_EQ(window.Caption, "Main window");
}

// Without a dictionary a switch is silently ignored, even to an impossible index or name. Once one
// is loaded the same requests raise ELangException, and French stays current with English as
// previous.
TEST_F(LingoraTest, RefusedLanguageChangesNothing) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TLingora lr(nullptr);
  lr.SetLanguageByIndex(5);  // no dictionary yet: nothing at all
  lr.SetLanguageByName("Klingon");
  lr.SetFileName("dict.lgf");
  lr.SetLanguageByIndex(1);
  struct Case {
    int index;
    std::string name, message;
  } cases[] = {{-1, "", "Language not registration.\r\nThis is -1"},
               {3, "", "Language not registration.\r\nThis is 3"},
               {0, "Klingon", "Language not registration.\r\nThis is Klingon"}};
  for (const Case& c : cases) {
    // An empty name selects the call by index, so the 0 in the "Klingon" row is not used.
    if (c.name.empty())
      EXPECT_THROW_MSG(lr.SetLanguageByIndex(c.index), ELangException, c.message);
    else
      EXPECT_THROW_MSG(lr.SetLanguageByName(c.name), ELangException, c.message);
    EXPECT_EQ(lr.CurrentLangName(), "French");
    EXPECT_EQ(lr.PreviousLanguage()->Name, "English");
  }
}

// With no owner there is no window to translate. The languages still move on, but neither the
// after event nor a word event fires, although a component name is listed, and CapturePending
// still reports true.
TEST_F(LingoraTest, WithoutOwnerOnlyTheLanguagesChange) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TLingora lr(nullptr);
  lr.SetFileName("dict.lgf");
  lr.GetListComponents()->Add("lblOpen");
  bool afterCalled = false;
  int wordEvents = 0;
  lr.OnLangChangeAfter = [&](rtl::TObject*, TLanguage*&, TLanguage*&) { afterCalled = true; };
  lr.OnWordTranslateBefore = [&](rtl::TObject*, TLanguage*, std::string&, bool&) { ++wordEvents; };
  lr.SetLanguageByIndex(2);
  EXPECT_EQ(lr.CurrentLangName(), "German");
  EXPECT_EQ(lr.PreviousLanguage()->Name, "English");
  EXPECT_FALSE(afterCalled);
  EXPECT_EQ(wordEvents, 0);
  EXPECT_TRUE(lr.CapturePending());
}

// Keeps the reported language indexes in order, so a test can compare the whole sequence of
// switches.
class TRecordingDesigner : public TCustomDesignerLR {
 public:
  using TCustomDesignerLR::TCustomDesignerLR;
  void LanguageChanged(int Index) override { indexes.push_back(Index); }
  std::vector<int> indexes;
};

TEST_F(LingoraTest, DesignerIsToldOfSwitchesAndForgottenWhenRemoved) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TTestWindow window(nullptr);
  auto* lr = new TLingora(&window);
  lr->SetFileName("dict.lgf");
  auto* designer = new TRecordingDesigner(nullptr);
  lr->SetDesignerLR(designer);
  lr->SetLanguageByIndex(2);
  lr->SetLanguageByIndex(1);
  EXPECT_EQ(designer->indexes, (std::vector<int>{2, 1}));
  // Deleting the designer has to clear the pointer held by the TLingora. The next switch would
  // otherwise call LanguageChanged on a destroyed object.
  delete designer;
  EXPECT_EQ(lr->DesignerLR(), nullptr);
  lr->SetLanguageByIndex(0);
  EXPECT_EQ(lr->CurrentLangName(), "English");
}

// Names can be added to the list unchecked; CheckComponents then removes those that fit nothing.
// "LBLB" stays because component names match ignoring case, whereas "FRMMAIN" goes because the
// root's does not.
TEST_F(LingoraTest, ComponentNamesFollowTheWindowWhileDesigning) {
  TTestWindow window(nullptr);
  window.SetName("frmMain");
  auto* lr = new TLingora(&window);
  auto* a = new TTestLabel(&window);
  a->SetName("lblA");
  auto* b = new TTestLabel(&window);
  b->SetName("lblB");
  window.SetDesigning(true);
  for (const char* n : {"lblA", "LBLB", "", "lblGone", "frmMain", "FRMMAIN"}) lr->GetListComponents()->Add(n);
  lr->CheckComponents(&window);
  // The root counts only by its exact name; empty and unknown names go.
  EXPECT_EQ(lr->GetListComponents()->Text(), "lblA\r\nLBLB\r\nfrmMain\r\n");
  // Deleting a component while designing also removes its name, so later names move up: "frmMain"
  // is now at position 1, and 2 is past the end.
  delete a;
  EXPECT_EQ(lr->GetListComponents()->Text(), "LBLB\r\nfrmMain\r\n");
  EXPECT_EQ(lr->GetComponentName(1), "frmMain");
  lr->SetComponentName(0, "lblB");
  EXPECT_EQ(lr->GetComponentName(0), "lblB");
  EXPECT_THROW(lr->GetComponentName(2), rtl::EListError);
}

// Clearing the caller's list afterwards shows that the texts were copied and that the caller keeps
// ownership of its list.
TEST_F(LingoraTest, SetListComponentsTakesTheNamesOnly) {
  TLingora lr(nullptr);
  TListComponents mine;
  mine.Add("lblA");
  mine.Add("lblB");
  lr.SetListComponents(&mine);
  mine.Clear();
  EXPECT_EQ(lr.GetListComponents()->Text(), "lblA\r\nlblB\r\n");
  EXPECT_NE(lr.GetListComponents(), &mine);
}

// Each stage builds a new TLingora, so each one reads the files as they are at that moment. Only
// the values of the "[Not translate]" section count, cut at the first equals sign: "b=x=y" gives
// "x=y".
TEST_F(LingoraTest, NotTranslateListIsReadPerUserFirstThenBesideTheExecutable) {
  {
    TLingora none(nullptr);
    EXPECT_EQ(none.NotTranslateList().Count(), 0);
  }
  dir.write("bin/lredit.ini", "[Other]\r\nx=y\r\n[Not translate]\r\na=OK\r\nb=x=y\r\n");
  {
    TLingora lr(nullptr);
    EXPECT_EQ(lr.NotTranslateList().Text(), "OK\r\nx=y\r\n");
  }
  // The per-user file replaces the one in the program folder instead of adding to it, so "OK" is
  // gone from the result.
  dir.write("user/lredit.ini", "[Not translate]\r\n1=per user\r\n");
  TLingora lr(nullptr);
  EXPECT_EQ(lr.NotTranslateList().Text(), "per user\r\n");
}

TEST_F(LingoraTest, FormFileKeepsThePropertiesInTheirOrder) {
  RegisterDictionary("dict.lgf", ThreeLanguages(), SampleRows());
  TTestWindow window(nullptr);
  window.SetName("frmMain");
  auto* lr = new TLingora(&window);
  lr->SetName("LR");
  lr->SetDesignPosition(8, 16);
  // No component is called "lblGone". It shows below that writing puts the stored names out as
  // they are and removes the unmatched ones only afterwards.
  for (const char* n : {"lblOpen", "lblGone", "memText"}) lr->GetListComponents()->Add(n);
  lr->SetLangMainName("English");
  lr->SetFileName("dict.lgf");
  // A form file can store a handler only by name, so Bind attaches the name to the function. Both
  // names are registered as methods of TTestWindow, which lets the reader connect them again.
  lr->OnLangChangeAfter.Bind("LangAfter", [](rtl::TObject*, TLanguage*&, TLanguage*&) {});
  lr->OnWordTranslateBefore.Bind("WordBefore", [](rtl::TObject*, TLanguage*, std::string&, bool&) {});
  (new TTestLabel(&window))->SetName("lblOpen");
  (new TTestMemo(&window))->SetName("memText");

  const std::string bytes = components::WriteComponentToBytes(window);
  const std::string text =
      "object frmMain: TTestWindow\r\n"
      "  object LR: TLingora\r\n"
      "    LangMainName = 'English'\r\n"
      "    LangMainNumber = -1\r\n"
      "    AllFind = False\r\n"
      "    FileName = 'dict.lgf'\r\n"
      "    ListComponents.OneComponent = (\r\n"
      "      'lblOpen'\r\n"
      "      'lblGone'\r\n"
      "      'memText')\r\n"
      "    TranslateForm = True\r\n"
      "    OnLangChangeAfter = LangAfter\r\n"
      "    OnWordTranslateBefore = WordBefore\r\n"
      "    Left = 8\r\n"
      "    Top = 16\r\n"
      "  end\r\n"
      "  object lblOpen: TTestLabel\r\n"
      "  end\r\n"
      "  object memText: TTestMemo\r\n"
      "  end\r\n"
      "end\r\n";
  // The number is -1 because a name is set, and the settings for the main language stand before
  // FileName, which needs them when it is read back. The label and the memo have empty texts and
  // so write no properties.
  EXPECT_EQ(streaming::ObjectBinaryToText(bytes), text);
  // Writing drops the names of no component, after the list itself is out.
  EXPECT_EQ(lr->GetListComponents()->Text(), "lblOpen\r\nmemText\r\n");

  // Read back: the settings are in place before FileName loads the dictionary.
  TTestWindow copy(nullptr);
  components::ReadComponentFromBytes(bytes, copy);
  auto* back = dynamic_cast<TLingora*>(copy.FindComponent("LR"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->MainLanguage()->Name, "English");
  EXPECT_EQ(back->GetListComponents()->Text(), "lblOpen\r\nlblGone\r\nmemText\r\n");
  // The original handler did nothing; "French" in applied proves that reading bound the event to
  // the LangAfter method of the new window.
  back->SetLanguageByName("French");
  EXPECT_EQ(copy.applied, std::vector<std::string>{"French"});
  // The second writing gives the same text, "lblGone" included: reading kept that name, and
  // neither the switch nor the current language leaves a trace in the file.
  EXPECT_EQ(streaming::ObjectBinaryToText(components::WriteComponentToBytes(copy)), text);
}

}  // namespace
