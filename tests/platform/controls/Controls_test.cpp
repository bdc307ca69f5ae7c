/*
 * Checks the control classes without a real screen: which properties they publish, how a form is
 * written as text and read back, and how menus, radio buttons, lists, edits, labels and anchors
 * keep their state consistent. Most tests build controls in code, change one thing and look at
 * what else moved with it; some read a form from text first, because values set during a read are
 * treated differently from those set later. Sizes rest on the fixed text metric of 6 by 13 pixels
 * a character.
 */
#include <string>
#include <vector>

#include "platform/components/FormResources.h"
#include "platform/components/FormWriter.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/ObjectText.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace controls;
using components::TClass;

namespace {
using ControlsClassesTest = ControlsTest;
}

// Properties are looked up by their text names, so a renamed or dropped one would not fail to
// compile. The table catches that, and a failure prints the class and the property.
TEST_F(ControlsClassesTest, ControlsPublishWhatTheWindowsReadAndSet) {
  struct Row {
    TClass cls;
    std::vector<std::string> names;
  };
  const Row rows[] = {
      {TButton::StaticClass(),
       {"Caption", "Hint", "Enabled", "Visible", "Left", "TabOrder", "Font", "ModalResult", "Default",
        "Cancel", "OnClick", "OnKeyDown", "OnEnter"}},
      {TEdit::StaticClass(), {"Text", "Hint", "OnChange", "OnKeyDown", "Color"}},
      {TCheckListBox::StaticClass(), {"Items", "ItemHeight", "OnClickCheck", "OnDblClick", "OnKeyDown"}},
      {TRichEdit::StaticClass(), {"Lines", "ScrollBars", "WordWrap", "OnSelectionChange"}},
      {TMemo::StaticClass(), {"Lines", "Hint", "OnChange"}},
      {TLabel::StaticClass(), {"Caption", "Alignment", "AutoSize", "Font"}},
      {TStaticText::StaticClass(), {"Caption", "Hint", "Alignment"}},
      {TProgressBar::StaticClass(), {"Min", "Max", "Position", "Hint"}},
      {TForm::StaticClass(),
       {"Caption", "ClientWidth", "ClientHeight", "BorderStyle", "BorderIcons", "Position", "Menu",
        "OnCreate", "OnShow", "OnCloseQuery", "OnDestroy", "OnResize"}},
      {TMenuItem::StaticClass(),
       {"Caption", "Hint", "Checked", "RadioItem", "GroupIndex", "Visible", "OnClick"}},
      {TOpenDialog::StaticClass(), {"Title", "Filter", "FileName"}},
  };
  for (const auto& row : rows)
    for (const auto& name : row.names)
      EXPECT_NE(row.cls->FindProperty(name), nullptr) << row.cls->ClassName() << "." << name;
  // A progress bar has no caption, so only its hint can be translated.
  EXPECT_EQ(TProgressBar::StaticClass()->FindProperty("Caption"), nullptr);
  EXPECT_EQ(TImage::StaticClass()->FindProperty("Caption"), nullptr);
  // The kind tells apart a list of strings, a reference to another component and an object that
  // has properties of its own.
  EXPECT_EQ(TMemo::StaticClass()->FindProperty("Lines")->Kind, components::TPropKind::Strings);
  EXPECT_EQ(TForm::StaticClass()->FindProperty("Menu")->Kind, components::TPropKind::Component);
  EXPECT_EQ(TForm::StaticClass()->FindProperty("Font")->Kind, components::TPropKind::Persistent);
}

TEST_F(ControlsClassesTest, AFormWrittenBackStoresOnlyWhatDiffersFromTheDefaults) {
  TForm form(nullptr);
  form.SetName("frmDemo");
  // With this border the outer size is the client size plus 6 across and 22 down: 300 by 251 gives
  // the Width of 306 and Height of 273 expected below.
  form.SetBorderStyle(bsDialog);
  form.SetCaption("Item");
  form.SetClientWidth(300);
  form.SetClientHeight(251);
  auto* ok = new TButton(&form);
  ok->SetName("bbnOk");
  ok->SetParent(&form);
  ok->SetBounds(140, 222, 75, 25);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  ok->SetModalResult(mrOk);
  auto* lbl = new TLabel(&form);
  lbl->SetName("lblLines");
  lbl->SetParent(&form);
  // Auto-sizing has to go off before the caption is set: "0 lines" is 7 characters, 42 pixels, and
  // the label would not keep its width of 30.
  lbl->SetAutoSize(false);
  lbl->SetBounds(251, 44, 30, 13);
  lbl->SetAlignment(taRightJustify);
  lbl->SetCaption("0 lines");
  // Some lines appear although the test sets nothing for them, such as Left, Color, the font and
  // PixelsPerInch. The button and the label write out their font as well, not only the form. A
  // change to any of these starting values has to be repeated here.
  const std::string expected =
      "object frmDemo: TForm\r\n"
      "  Left = 0\r\n  Top = 0\r\n  Width = 306\r\n  Height = 273\r\n"
      "  BorderStyle = bsDialog\r\n  Caption = 'Item'\r\n  ClientHeight = 251\r\n  ClientWidth = 300\r\n"
      "  Color = clBtnFace\r\n"
      "  Font.Charset = DEFAULT_CHARSET\r\n  Font.Color = clWindowText\r\n  Font.Height = -11\r\n"
      "  Font.Name = 'MS Sans Serif'\r\n  Font.Style = []\r\n"
      "  OldCreateOrder = False\r\n  PixelsPerInch = 96\r\n  TextHeight = 13\r\n"
      "  object bbnOk: TButton\r\n"
      "    Left = 140\r\n    Top = 222\r\n    Width = 75\r\n    Height = 25\r\n"
      "    Caption = 'OK'\r\n    Default = True\r\n"
      "    Font.Charset = DEFAULT_CHARSET\r\n    Font.Color = clWindowText\r\n    Font.Height = -11\r\n"
      "    Font.Name = 'MS Sans Serif'\r\n    Font.Style = []\r\n"
      "    ModalResult = 1\r\n    TabOrder = 0\r\n"
      "  end\r\n"
      "  object lblLines: TLabel\r\n"
      "    Left = 251\r\n    Top = 44\r\n    Width = 30\r\n    Height = 13\r\n"
      "    Alignment = taRightJustify\r\n    AutoSize = False\r\n    Caption = '0 lines'\r\n"
      "    Font.Charset = DEFAULT_CHARSET\r\n    Font.Color = clWindowText\r\n    Font.Height = -11\r\n"
      "    Font.Name = 'MS Sans Serif'\r\n    Font.Style = []\r\n"
      "  end\r\n"
      "end\r\n";
  EXPECT_EQ(streaming::ObjectBinaryToText(components::WriteComponentToBytes(form)), expected);
  TForm back(nullptr);
  // Reading the expected text into an empty form and writing that again must give the same text,
  // so no value may be lost or altered by the reader.
  components::ReadFormFile(expected, back);
  EXPECT_EQ(streaming::ObjectBinaryToText(components::WriteComponentToBytes(back)), expected);
}

TEST_F(ControlsClassesTest, RadioItemsClearTheirSiblingsOfTheSameGroup) {
  TComponent owner(nullptr);
  auto* menu = new TMainMenu(&owner);
  auto* language = new TMenuItem(&owner);
  menu->Items()->Add(language);
  std::vector<TMenuItem*> items;
  for (int i = 0; i < 3; ++i) {
    auto* item = new TMenuItem(&owner);
    item->SetRadioItem(true);
    language->Add(item);
    items.push_back(item);
  }
  // The item of the other group is checked first, so both later calls have the chance to clear it
  // by mistake. Checking items[1] must clear items[0] alone.
  items[2]->SetGroupIndex(1);
  items[2]->SetChecked(true);
  items[0]->SetChecked(true);
  items[1]->SetChecked(true);
  EXPECT_FALSE(items[0]->Checked());
  EXPECT_TRUE(items[1]->Checked());
  EXPECT_TRUE(items[2]->Checked());  // another group
  EXPECT_EQ(items[1]->MenuIndex(), 1);
  EXPECT_EQ(language->Items(2), items[2]);
  // Moving the last item to the front shifts the others by one: the order becomes items[2],
  // items[0], items[1].
  items[2]->SetMenuIndex(0);
  EXPECT_EQ(language->Items(0), items[2]);
  EXPECT_EQ(items[0]->MenuIndex(), 1);
  // The item hangs two levels below the menu, under language, so the search has to climb through
  // the parents.
  EXPECT_EQ(items[1]->GetParentMenu(), menu);

  // There are three items, so 0 to 2 are valid, and both -1 and the count itself must be refused.
  for (int bad : {-1, 3}) EXPECT_THROW_MSG(language->Items(bad), rtl::EMenuError, "Menu index out of range");
  EXPECT_THROW_MSG(language->Delete(3), rtl::EMenuError, "Menu index out of range");
  auto* stray = new TMenuItem(&owner);
  EXPECT_THROW_MSG(language->Insert(5, stray), rtl::EMenuError, "Menu index out of range");
  EXPECT_THROW_MSG(language->Add(items[0]), rtl::EMenuError, "Menu inserted twice");
  // Deleting an item directly, without going through its parent, must also take it out of the
  // parent's list.
  delete items[1];
  EXPECT_EQ(language->Count(), 2);
}

FW_GCC12_BUG105329_BEGIN
TEST_F(ControlsClassesTest, ARadioButtonIsTheOnlyCheckedOneOfItsParent) {
  TForm form(nullptr);
  // The group box is a parent of its own, so its three buttons exclude one another, while the
  // button placed on the form keeps its mark.
  auto* group = new TGroupBox(&form);
  group->SetParent(&form);
  auto* outside = new TRadioButton(&form);
  outside->SetParent(&form);
  outside->SetChecked(true);
  std::vector<TRadioButton*> inside;
  std::vector<std::string> clicks;
  for (int i = 0; i < 3; ++i) {
    auto* r = new TRadioButton(&form);
    r->SetName("r" + std::to_string(i));
    r->SetParent(group);
    r->OnClick = [&clicks](components::TObject* s) { clicks.push_back(static_cast<TComponent*>(s)->Name()); };
    inside.push_back(r);
  }
  // Checking in code fires OnClick as a user's click does, hence "r0" in the list. The button that
  // loses its mark reports nothing, or "r0" would appear a second time.
  inside[0]->SetChecked(true);
  inside[2]->UserClick();
  inside[2]->UserClick();  // already checked: nothing happens
  EXPECT_FALSE(inside[0]->Checked());
  EXPECT_TRUE(inside[2]->Checked());
  EXPECT_TRUE(outside->Checked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"r0", "r2"}));
}
FW_GCC12_BUG105329_END

TEST_F(ControlsClassesTest, CheckMarksFollowTheirRows) {
  TCheckListBox list(nullptr);
  for (const char* s : {"A", "B", "C"}) list.Items()->Add(s);
  // The mark belongs to "B" and is followed through the changes: inserting "Z" moves it from 1 to
  // 2, deleting "Z" brings it back to 1, and the exchange with "C" puts it at 2.
  list.SetChecked(1, true);
  list.Items()->Insert(0, "Z");
  EXPECT_TRUE(list.Checked(2));
  list.Items()->Delete(0);
  EXPECT_TRUE(list.Checked(1));
  list.Items()->Exchange(1, 2);
  EXPECT_TRUE(list.Checked(2));
  EXPECT_FALSE(list.Checked(1));
  list.SetItemIndex(2);
  // Deleting the selected row leaves nothing selected; the selection does not pass to a neighbour.
  // Two rows remain, so index 2 is out of bounds below.
  list.Items()->Delete(2);
  EXPECT_EQ(list.ItemIndex(), -1);
  EXPECT_THROW_MSG(list.Checked(-1), rtl::EListError, "List index out of bounds (-1)");
  EXPECT_THROW_MSG(list.SetChecked(2, true), rtl::EListError, "List index out of bounds (2)");
  // Unlike a check mark, a selection past the end does not throw but gives no selection.
  list.SetItemIndex(7);
  EXPECT_EQ(list.ItemIndex(), -1);
}

TEST_F(ControlsClassesTest, EditMemoAndRichEditKeepTextLinesAndCaretInStep) {
  TEdit edit(nullptr);
  int changes = 0;
  edit.OnChange = [&](components::TObject*) { ++changes; };
  edit.SetText("C:\\forms\\*.dfm");
  // Setting the same text again is no change, so the counter stays at 1.
  edit.SetText("C:\\forms\\*.dfm");
  EXPECT_EQ(changes, 1);

  TComboBox combo(nullptr);
  combo.OnChange = [&](components::TObject*) { ++changes; };
  combo.Items()->Add("English");
  combo.Items()->Add("Deutsch");
  // Choosing an item sets the text without firing OnChange. The counter is shared with the edit
  // above, so the 2 expected below is one change from each control.
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.Text(), "Deutsch");
  combo.SetText("Fran");
  EXPECT_EQ(changes, 2);  // the typed text only
  EXPECT_EQ(combo.ItemIndex(), -1);
  // Text equal to an item selects that item, just as "Fran", which matches none, cleared the
  // selection.
  combo.SetText("English");
  EXPECT_EQ(combo.ItemIndex(), 0);

  TRichEdit rich(nullptr);
  std::vector<int> caretLines;
  // The handler asks for the caret line from inside the event, so the caret must already have
  // moved when the event fires.
  rich.OnSelectionChange = [&](components::TObject*) { caretLines.push_back(rich.CaretLine()); };
  rich.SetText("Flat = True\r\nCtl3D = False\r\nEnd");
  EXPECT_EQ(rich.Lines()->Count(), 3);
  EXPECT_EQ(rich.Lines()->Strings(1), "Ctl3D = False");
  rich.Lines()->Add("Last");
  EXPECT_EQ(rich.Text(), "Flat = True\r\nCtl3D = False\r\nEnd\r\nLast");
  // A break counts one position in a rich edit: line 1 starts at 12, line 3 at 30; 99 is
  // past the end. Moving to 0, where the caret already is, reports nothing.
  for (int pos : {0, 11, 12, 26, 30, 99}) rich.SetSelStart(pos);
  EXPECT_EQ(caretLines, (std::vector<int>{0, 1, 2, 3, 3}));
  // The last line starts at 30 and has 4 characters, so 99 is cut back to 34.
  EXPECT_EQ(rich.SelStart(), 34);
  TMemo memo(nullptr);
  // The text is "ab", CR, LF, "cd": the break takes positions 2 and 3, and the second line starts
  // at 4.
  memo.Lines()->Add("ab");
  memo.Lines()->Add("cd");
  EXPECT_EQ(memo.LineFromChar(3), 0);  // CR LF counts two in a memo
  EXPECT_EQ(memo.LineFromChar(4), 1);
  // A text ending in a line break has an empty last line, where the caret may stand.
  TRichEdit typed(nullptr);
  typed.SetText("ab\r\n");
  EXPECT_EQ(typed.Lines()->Count(), 1);
  typed.SetSelStart(3);
  EXPECT_EQ(typed.SelStart(), 3);
  EXPECT_EQ(typed.CaretLine(), 1);
}

TEST_F(ControlsClassesTest, AnAutoSizedLabelIsMeasuredOnceItsFormIsRead) {
  // Both labels share this text. For lblFixed, AutoSize = False comes after Width and Caption, so
  // measuring as soon as the caption is read would already have replaced the 109. The measuring
  // has to wait until the whole form is read.
  const std::string label =
      "    Left = 98\r\n    Top = 108\r\n    Width = 109\r\n    Height = 13\r\n"
      "    Caption = 'Made by the Formwright team'\r\n";
  TForm form(nullptr);
  components::ReadFormFile("object frmDemo: TForm\r\n  object lblMade: TLabel\r\n" + label +
                               "  end\r\n  object lblFixed: TLabel\r\n" + label +
                               "    AutoSize = False\r\n  end\r\nend\r\n",
                           form);
  auto* made = dynamic_cast<TLabel*>(form.FindComponent("lblMade"));
  auto* fixed = dynamic_cast<TLabel*>(form.FindComponent("lblFixed"));
  ASSERT_TRUE(made && fixed);
  // 27 characters of 6 pixels, from the designed left edge; a fixed label keeps its width.
  EXPECT_EQ(std::vector<int>({made->Left(), made->Width(), made->Height()}), std::vector<int>({98, 162, 13}));
  EXPECT_EQ(fixed->Width(), 109);
}

TEST_F(ControlsClassesTest, AnAutoSizedLabelFollowsItsCaption) {
  TLabel label(nullptr);
  label.SetBounds(251, 44, 30, 13);
  // The alignment must be set before the caption, because it decides which edge stays in place
  // when the width changes: 281 - 48 = 233.
  label.SetAlignment(taRightJustify);
  label.SetCaption("12 lines");  // 8 characters of 6 pixels; the right edge stays at 281
  EXPECT_EQ(label.Width(), 48);
  EXPECT_EQ(label.Left(), 233);
  TProgressBar bar(nullptr);
  // The position is held within the range: 150 is cut to the maximum of 100, and lowering the
  // maximum to 50 pulls it down again.
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  bar.SetMax(50);
  EXPECT_EQ(bar.Position(), 50);
}

namespace {

// Anchors read from a form file, and on a control made later in code: on each resize of
// the parent the right and bottom distances stay, the control moving or growing.
TEST_F(ControlsClassesTest, AnchoredControlsKeepTheirDistancesToTheParentsEdges) {
  TForm form(nullptr);
  components::ReadFormFile(
      "object F: TForm\r\n  BorderStyle = bsSingle\r\n  ClientWidth = 200\r\n  ClientHeight = 100\r\n"
      "  object Fixed: TEdit\r\n    Left = 5\r\n    Top = 5\r\n    Width = 50\r\n    Height = 21\r\n  end\r\n"
      "  object Wide: TEdit\r\n    Left = 5\r\n    Top = 30\r\n    Width = 150\r\n    Height = 21\r\n"
      "    Anchors = [akLeft, akTop, akRight]\r\n  end\r\n"
      "  object Corner: TButton\r\n    Left = 160\r\n    Top = 70\r\n    Width = 35\r\n    Height = 25\r\n"
      "    Anchors = [akRight, akBottom]\r\n  end\r\n"
      "  object Tall: TListBox\r\n    Left = 5\r\n    Top = 55\r\n    Width = 100\r\n    Height = 40\r\n"
      "    Anchors = [akLeft, akTop, akBottom]\r\n  end\r\nend\r\n",
      form);
  auto* late = new TButton(&form);
  late->SetName("Late");
  late->SetBounds(150, 5, 45, 21);
  // Bounds and anchors are set while there is no parent, so the distance to the right edge can
  // only be known once SetParent runs: 200 - 150 - 45 = 5.
  late->SetAnchors({akTop, akRight});
  late->SetParent(&form);
  // A missing control gives an empty list, so the comparison fails with a message instead of
  // following a null pointer.
  auto bounds = [&](const char* name) {
    auto* c = dynamic_cast<TControl*>(form.FindComponent(name));
    return c ? std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()} : std::vector<int>{};
  };
  auto* wide = dynamic_cast<TControl*>(form.FindComponent("Wide"));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->Anchors(), (TAnchors{akLeft, akTop, akRight}));
  // Each case starts from the sizes the one before left. The second returns to the designed size
  // and must give the designed bounds, so no error may add up. Wide keeps 45 to the right: 300 - 5
  // - 45 = 250. Corner keeps its size and moves: 300 - 40 = 260 and 160 - 30 = 130. Tall keeps 5
  // below, so at height 60 nothing is left of it: 60 - 55 - 5 = 0.
  struct Case {
    int width, height;
    std::vector<int> fixed, wide, corner, tall, lateButton;
  } cases[] = {
      {300, 160, {5, 5, 50, 21}, {5, 30, 250, 21}, {260, 130, 35, 25}, {5, 55, 100, 100}, {250, 5, 45, 21}},
      {200, 100, {5, 5, 50, 21}, {5, 30, 150, 21}, {160, 70, 35, 25}, {5, 55, 100, 40}, {150, 5, 45, 21}},
      {100, 60, {5, 5, 50, 21}, {5, 30, 50, 21}, {60, 30, 35, 25}, {5, 55, 100, 0}, {50, 5, 45, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Width and height change in two separate steps, so the anchors are applied to a half-changed
    // form in between; the bounds are compared only after both.
    form.SetClientWidth(c.width);
    form.SetClientHeight(c.height);
    EXPECT_EQ(bounds("Fixed"), c.fixed);
    EXPECT_EQ(bounds("Wide"), c.wide);
    EXPECT_EQ(bounds("Corner"), c.corner);
    EXPECT_EQ(bounds("Tall"), c.tall);
    EXPECT_EQ(bounds("Late"), c.lateButton);
  }
}

}  // namespace
