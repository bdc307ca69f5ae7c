/*
 * Checks how classes are registered for translation, how an object is matched to a registration
 * through its ancestry, and how a list of component names is streamed. The tests work on the
 * global ClassRegistry, so they first leave the localisation unit and then either start it again
 * for the default rows or create a registry to fill themselves. Rows are compared by index, which
 * makes the order part of what is checked: a derived class stands before its ancestor. The
 * streaming part catches the list's read and write procedures in a recording filer and runs them
 * on memory streams.
 */
#include "localiser/TranslatableClasses.h"

#include <string>
#include <vector>

#include "platform/components/ClassBuilder.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Streams.h"
#include "platform/streaming/Writer.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace lrtest;

namespace {

FW_GCC12_BUG105329_BEGIN
class ClassRegistryTest : public LocaliserTest {
 protected:
  // The registry's keys, joined by blanks.
  static std::string Keys() {
    std::string s;
    // The blank goes in front of each key but the first, so neither end has one and an empty
    // registry gives "".
    for (int i = 0; i < ClassRegistry->Count(); ++i) s += (i ? " " : "") + ClassRegistry->Strings(i);
    return s;
  }
  // Text() ends each name with CR LF, the last one too: Hint and Lines give "Hint\r\nLines\r\n".
  static std::string Names(int row) { return ClassRegistry->Registration(row)->PropNames->Text(); }
};
FW_GCC12_BUG105329_END

class TFancyLabel : public TTestLabel {
  FW_CLASS(TFancyLabel)
 public:
  using TTestLabel::TTestLabel;
};
components::TClass TFancyLabel::StaticClass() {
  // Built on the first call and then kept, so the returned address stays the same. Naming the
  // parent's StaticClass() makes the ancestry that the registry's ordering and lookup depend on.
  static const components::TClassInfo info =
      components::TClassBuilder<TFancyLabel>("TFancyLabel", TTestLabel::StaticClass()).Build();
  return &info;
}

// Descends from a class that has a default row, so it can show both outcomes: its own row once
// registered, TLabel's row when not.
class TNoteLabel : public controls::TLabel {
  FW_CLASS(TNoteLabel)
 public:
  using controls::TLabel::TLabel;
};
components::TClass TNoteLabel::StaticClass() {
  static const components::TClassInfo info =
      components::TClassBuilder<TNoteLabel>("TNoteLabel", controls::TLabel::StaticClass()).Build();
  return &info;
}

TEST_F(ClassRegistryTest, DefaultsInTheirOrder) {
  // Restarting the unit brings back the default rows; the exact comparison below would fail on a
  // row left by another test.
  ExitLocalisationUnit();
  StartLocalisationUnit();
  // The position in this string is the row number used below: TFORM is 0, TMEMO 3, TSAVEDIALOG 18
  // and TCONTROL 20.
  const std::string defaults =
      "TFORM TMENUITEM TLABEL TMEMO TBITBTN TBUTTON TCHECKBOX TRADIOBUTTON TLISTBOX TCOMBOBOX TGROUPBOX "
      "TRADIOGROUP TPANEL TSPEEDBUTTON TSTRINGGRID TDRAWGRID TIMAGE TSCROLLBOX TSAVEDIALOG TOPENDIALOG "
      "TCONTROL";
  EXPECT_EQ(Keys(), defaults);
  EXPECT_EQ(Names(3), "Hint\r\nLines\r\n");
  EXPECT_EQ(Names(18), "Hint\r\nTitle\r\nFilter\r\n");

  controls::TForm form(nullptr);
  // Row 20 is TCONTROL, where controls without a nearer registered ancestor end up; -1 means that
  // no ancestor is registered at all.
  struct Case {
    components::TComponent* object;
    int row;
  } cases[] = {
      {&form, 0},
      {new controls::TBitBtn(&form), 4},
      {new controls::TButton(&form), 5},
      {new controls::TEdit(&form), 20},
      {new controls::TProgressBar(&form), 20},
      {new controls::TRichEdit(&form), 20},  // a memo's relative, not a memo
      {new controls::TStringGrid(&form), 14},
      {new controls::TSaveDialog(&form), 18},
      {new controls::TMenuItem(&form), 1},
      {new controls::TMainMenu(&form), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(FindRegistration(c.object), c.row) << c.object->ClassName();

  // Registering again changes that entry only; a derived class goes in front of its
  // ancestor, one without a registered ancestor at the end.
  RegisterTranslatable(controls::TButton::StaticClass(), {"Hint"});
  // Goes in at row 2, before TLABEL, and moves the later rows down by one: TBITBTN from 4 to 5,
  // TBUTTON from 5 to 6.
  RegisterTranslatable(TNoteLabel::StaticClass(), {"Caption"});
  RegisterTranslatable(TTestFont::StaticClass(), {"FontName"});
  EXPECT_EQ(
      Keys(),
      "TFORM TMENUITEM TNOTELABEL TLABEL TMEMO TBITBTN TBUTTON TCHECKBOX TRADIOBUTTON TLISTBOX TCOMBOBOX "
      "TGROUPBOX TRADIOGROUP TPANEL TSPEEDBUTTON TSTRINGGRID TDRAWGRID TIMAGE TSCROLLBOX TSAVEDIALOG "
      "TOPENDIALOG TCONTROL TTESTFONT");
  EXPECT_EQ(Names(6), "Hint\r\n");
  // Row 5 is TBITBTN, which keeps both names although TBUTTON behind it was cut down to Hint.
  EXPECT_EQ(Names(5), "Caption\r\nHint\r\n");
  EXPECT_EQ(FindRegistration(cases[1].object), 5);
  TNoteLabel note(nullptr);
  // Its own row 2 wins over TLABEL, now at row 3.
  EXPECT_EQ(FindRegistration(&note), 2);
}

FW_GCC12_BUG105329_BEGIN
TEST_F(ClassRegistryTest, EveryClassOfTheWindowsFindsItsNearestRegisteredAncestor) {
  // What a language switch translates of each kind of component: the registration found
  // through its ancestry. A class that is no memo, list or button of the component library
  // (rich text, check list, edit field) gets only what every control has.
  ExitLocalisationUnit();
  StartLocalisationUnit();
  using namespace controls;
  controls::TForm form(nullptr);
  struct Case {
    components::TComponent* object;
    const char* found;  // the registered class, "" for none
    const char* names;
  } cases[] = {
      {&form, "TForm", "Caption Hint"},
      {new TBitBtn(&form), "TBitBtn", "Caption Hint"},
      {new TButton(&form), "TButton", "Caption Hint"},
      {new TSpeedButton(&form), "TSpeedButton", "Caption Hint"},
      {new TLabel(&form), "TLabel", "Caption Hint"},
      {new TMemo(&form), "TMemo", "Hint Lines"},
      {new TRichEdit(&form), "TControl", "Caption Hint"},
      {new TEdit(&form), "TControl", "Caption Hint"},
      {new TCheckBox(&form), "TCheckBox", "Caption Hint"},
      {new TRadioButton(&form), "TRadioButton", "Caption Hint"},
      {new TListBox(&form), "TListBox", "Items Hint"},
      {new TCheckListBox(&form), "TControl", "Caption Hint"},
      {new TComboBox(&form), "TComboBox", "Caption Hint Items"},
      {new TGroupBox(&form), "TGroupBox", "Caption Hint"},
      {new TRadioGroup(&form), "TRadioGroup", "Caption Hint Items"},
      {new TPanel(&form), "TPanel", "Caption Hint"},
      {new TStringGrid(&form), "TStringGrid", "Hint"},
      {new TDrawGrid(&form), "TDrawGrid", "Hint"},
      {new TImage(&form), "TImage", "Hint"},
      {new TScrollBox(&form), "TScrollBox", "Hint"},
      {new TProgressBar(&form), "TControl", "Caption Hint"},
      {new TBevel(&form), "TControl", "Caption Hint"},
      {new TStaticText(&form), "TControl", "Caption Hint"},
      {new TSaveDialog(&form), "TSaveDialog", "Hint Title Filter"},
      {new TOpenDialog(&form), "TOpenDialog", "Hint Title Filter"},
      {new TMenuItem(&form), "TMenuItem", "Caption Hint"},
      {new TMainMenu(&form), "", ""},
      {new TNoteLabel(&form), "TLabel", "Caption Hint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object->ClassName());
    const int row = FindRegistration(c.object);
    std::string found, names;
    // With -1 there is no row to ask, so both strings stay empty and match the "" of the main
    // menu's case.
    if (row != -1) {
      const TRegObj* reg = ClassRegistry->Registration(row);
      found = reg->ClassRef->ClassName();
      // The names are joined in registered order, so "Items Hint" and "Hint Items" would count as
      // different.
      for (int k = 0; k < reg->PropNames->Count(); ++k) names += (k ? " " : "") + reg->PropNames->Strings(k);
      // The registration found is one of the object's own classes.
      EXPECT_TRUE(c.object->InheritsFrom(reg->ClassRef));
    }
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(names, c.names);
  }
}
FW_GCC12_BUG105329_END

TEST_F(ClassRegistryTest, MoreDerivedClassesComeFirst) {
  ExitLocalisationUnit();
  // Starts without the default rows, so the five registrations below make up the whole key list.
  CreateClassRegistry();
  // Registered first although it is the ancestor of three others. TTESTLABEL and TTESTWINDOW then
  // go in before it in turn, and TFANCYLABEL before TTESTLABEL, which gives the order expected
  // below.
  RegisterTranslatable(components::TComponent::StaticClass(), {"Name"});
  RegisterTranslatable(TTestLabel::StaticClass(), {"Caption"});
  RegisterTranslatable(TTestWindow::StaticClass(), {"Caption", "Hint"});
  RegisterTranslatable(TFancyLabel::StaticClass(), {"Hint"});
  RegisterTranslatable(TTestFont::StaticClass(), {"FontName"});
  // TTestFont has no registered ancestor: appended. The others go in front of TComponent.
  EXPECT_EQ(Keys(), "TFANCYLABEL TTESTLABEL TTESTWINDOW TCOMPONENT TTESTFONT");
  RegisterTranslatable(TTestLabel::StaticClass(), {"hint", "Caption"});  // replaced in place, not merged
  EXPECT_EQ(Keys(), "TFANCYLABEL TTESTLABEL TTESTWINDOW TCOMPONENT TTESTFONT");
  // The names keep the spelling and order they were given in, lower case "hint" included.
  EXPECT_EQ(Names(1), "hint\r\nCaption\r\n");
  EXPECT_EQ(Names(0), "Hint\r\n");

  TFancyLabel fancy(nullptr);
  TTestLabel label(nullptr);
  TTestMemo memo(nullptr);
  TTestFont font;
  EXPECT_EQ(FindRegistration(&fancy), 0);
  EXPECT_EQ(FindRegistration(&label), 1);
  // A memo has no row of its own and is no TTestLabel, so the search goes up to TCOMPONENT at row
  // 3.
  EXPECT_EQ(FindRegistration(&memo), 3);
  EXPECT_EQ(FindRegistration(&font), 4);
  EXPECT_EQ(FindRegistration(nullptr), -1);
  ClassRegistry->Clear();
  EXPECT_EQ(FindRegistration(&label), -1);
  // The test began by leaving the unit, so it ends by starting it again.
  StartLocalisationUnit();
}

// Records what a property hook defines.
class TRecordingFiler : public components::TFiler {
 public:
  explicit TRecordingFiler(bool isWriter) : writer_(isWriter) {}
  bool IsWriter() const override { return writer_; }
  // The procedures are stored and not run, so the caller can run them later with its own reader or
  // writer. A second property would replace them, while the names add up.
  void DefineProperty(const std::string& name, ReaderProc read, WriterProc write, bool hasData) override {
    names.push_back(name + (hasData ? "+" : "-"));
    readProc = std::move(read);
    writeProc = std::move(write);
  }
  void DefineBinaryProperty(const std::string& name, StreamProc, StreamProc, bool) override {
    names.push_back(name + " binary");
  }
  std::vector<std::string> names;
  ReaderProc readProc;
  WriterProc writeProc;

 private:
  bool writer_;
};

// The bytes the list writes through its "OneComponent" property.
std::string WriteList(TListComponents& list) {
  TRecordingFiler filer(true);
  list.DefineProperties(filer);
  // One property, marked "+" for having data; this holds for an empty list too.
  EXPECT_EQ(filer.names, std::vector<std::string>{"OneComponent+"});
  streaming::TMemoryStream stream;
  {
    // The writer is gone before Bytes() is taken, so nothing it might still hold back can be
    // missing.
    streaming::TWriter w(stream);
    filer.writeProc(w);
  }
  return stream.Bytes();
}

// Errors of the reader pass through to the caller, which the damaged streams below rely on.
void ReadList(TListComponents& list, const std::string& bytes) {
  TRecordingFiler filer(false);
  list.DefineProperties(filer);
  streaming::TMemoryStream stream(bytes);
  streaming::TReader r(stream);
  filer.readProc(r);
}

TEST_F(ClassRegistryTest, ComponentListTravelsAsOneComponent) {
  TListComponents list;
  // The length is given because the bytes contain a zero, at which a plain literal would end.
  EXPECT_EQ(WriteList(list), std::string("\x01\x00", 2));  // an empty list is still written
  list.Add("bbnAdd");
  list.Add("lblDir");
  const std::string bytes = WriteList(list);
  // Each name takes two bytes and its six letters, between an opening 01 and a closing 00: 1 + 8 +
  // 8 + 1 = 18.
  EXPECT_EQ(bytes, std::string("\x01\x06\x06"
                               "bbnAdd\x06\x06lblDir\x00",
                               18));
  TListComponents back;
  // The list is not empty before reading, so the text check shows that reading replaces and does
  // not append.
  back.Add("old");
  back.SetObjects(0, new TComponentCapture);  // released when the names are replaced
  ReadList(back, bytes);
  EXPECT_EQ(back.Text(), "bbnAdd\r\nlblDir\r\n");
  ReadList(back, std::string("\x01\x00", 2));
  EXPECT_EQ(back.Count(), 0);
  // A stream that does not open with 01 is refused, and so is, below, a list whose item does not
  // begin with 06 as the names do.
  EXPECT_THROW(ReadList(back, std::string("\x06\x01x", 3)), rtl::EReadError);
  EXPECT_THROW(ReadList(back, std::string("\x01\x02\x05\x00", 4)), rtl::EReadError);
}

}  // namespace
