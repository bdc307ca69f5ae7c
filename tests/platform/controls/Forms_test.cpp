/*
 * Drives windows through a headless backend: loading them from a form definition, running them
 * modally or as the main form, and destroying them. The sample window's handlers append to an
 * event log, so a test can compare both what ran and in which order. Its constructor loads the
 * definition, which fills the published fields and binds the handlers by name. Modal and main-loop
 * steps are lambdas handed to the backend beforehand, because ShowModal and Run do not return
 * until the window is done. Other tests build plain forms on the stack or pass form files straight
 * to the reader.
 */
#include <string>
#include <vector>

#include "platform/components/ClassBuilder.h"
#include "platform/components/FormResources.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/streaming/ObjectText.h"
#include "tests/platform/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace controls;
using components::TClassBuilder;
using components::TClassInfo;

namespace {

// A window declared the way the program's windows are: published fields and handlers,
// its definition read from the embedded form file Sample.dfm.
class TfrmSample : public TForm {
  FW_CLASS(TfrmSample)
 public:
  // InitForm has to run in this constructor's body. By then the default initialisers below have
  // run, so the pointers it fills are not reset to nullptr and the event log exists before
  // FormCreate appends to it.
  explicit TfrmSample(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

  // Loading fills these pointers through the name-to-member pairs in StaticClass. The components
  // have the form as their owner, so the class needs no destructor to delete them.
  TLabel* lblTitle = nullptr;
  TGroupBox* grbAction = nullptr;
  TRadioButton* rbnDelete = nullptr;
  TRadioButton* rbnReplace = nullptr;
  TCheckListBox* chklbxRules = nullptr;
  TBitBtn* bbnOk = nullptr;
  TProgressBar* progressBar = nullptr;
  TMainMenu* MainMenu1 = nullptr;
  TMenuItem* mmiFile = nullptr;
  TMenuItem* mmiExit = nullptr;
  TMenuItem* mmiLanguage = nullptr;

  // Grows in call order and is not cleared, so expected lists start with the FormCreate entry from
  // construction.
  std::vector<std::string> events;
  // The answer FormCloseQuery gives; a test sets it to false to keep the window open.
  bool allowClose = true;

  void FormCreate(TObject*) { events.push_back("FormCreate"); }
  void FormShow(TObject*) { events.push_back("FormShow"); }
  // Logs before answering, so a refused attempt to close is counted like a granted one.
  void FormCloseQuery(TObject*, bool& CanClose) {
    events.push_back("FormCloseQuery");
    CanClose = allowClose;
  }
  // The unchecked cast requires the sender to be a component, which holds for the radio buttons
  // this is bound to.
  void rbnClick(TObject* Sender) { events.push_back("rbnClick " + static_cast<TComponent*>(Sender)->Name()); }
  // Logs the list's current item rather than an argument, so the entry also shows that the clicked
  // row became the selected one.
  void chklbxRulesClickCheck(TObject*) {
    events.push_back("ClickCheck " + std::to_string(chklbxRules->ItemIndex()));
  }
  // Key is passed by reference and left unchanged here, so the list still acts on it afterwards: a
  // space is logged as "KeyDown 32" and then toggles the item.
  void chklbxRulesKeyDown(TObject*, Word& Key, TShiftState) {
    events.push_back("KeyDown " + std::to_string(Key));
  }
  // Logs before calling Close, which puts this entry ahead of the FormCloseQuery that Close
  // triggers.
  void mmiExitClick(TObject*) {
    events.push_back("mmiExitClick");
    Close();
  }
};

// Ties the names used in the form file to members of the class. A new component field or handler
// needs an entry here, spelled as in the file, for loading to find it. The record is a
// function-local static: it is built on the first call, and the returned address stays valid for
// later ones.
TClass TfrmSample::StaticClass() {
  static const TClassInfo info = TClassBuilder<TfrmSample>("TfrmSample", TForm::StaticClass())
                                     .Field("lblTitle", &TfrmSample::lblTitle)
                                     .Field("grbAction", &TfrmSample::grbAction)
                                     .Field("rbnDelete", &TfrmSample::rbnDelete)
                                     .Field("rbnReplace", &TfrmSample::rbnReplace)
                                     .Field("chklbxRules", &TfrmSample::chklbxRules)
                                     .Field("bbnOk", &TfrmSample::bbnOk)
                                     .Field("progressBar", &TfrmSample::progressBar)
                                     .Field("MainMenu1", &TfrmSample::MainMenu1)
                                     .Field("mmiFile", &TfrmSample::mmiFile)
                                     .Field("mmiExit", &TfrmSample::mmiExit)
                                     .Field("mmiLanguage", &TfrmSample::mmiLanguage)
                                     .Method("FormCreate", &TfrmSample::FormCreate)
                                     .Method("FormShow", &TfrmSample::FormShow)
                                     .Method("FormCloseQuery", &TfrmSample::FormCloseQuery)
                                     .Method("rbnClick", &TfrmSample::rbnClick)
                                     .Method("chklbxRulesClickCheck", &TfrmSample::chklbxRulesClickCheck)
                                     .Method("chklbxRulesKeyDown", &TfrmSample::chklbxRulesKeyDown)
                                     .Method("mmiExitClick", &TfrmSample::mmiExitClick)
                                     .Build();
  return &info;
}

using FormsTest = ControlsTest;

}  // namespace

TEST_F(FormsTest, TheEmbeddedFormLoadsIntoTheRightTreeWithItsHandlersBound) {
  TfrmSample* form = Application->CreateForm<TfrmSample>();
  EXPECT_EQ(form->Name(), "frmSample");
  EXPECT_EQ(form->Caption(), "Sample");
  EXPECT_EQ(form->ClientWidth(), 200);
  EXPECT_EQ(form->ClientHeight(), 120);
  EXPECT_EQ(form->BorderStyle(), bsSingle);
  EXPECT_EQ(form->BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize}));
  EXPECT_EQ(form->Position(), poScreenCenter);
  EXPECT_EQ(form->Font()->Name(), "MS Sans Serif");
  // A negative height is the character height in pixels. At 96 pixels per inch, 8 points give 8 *
  // 96 / 72 = 10.67, rounded to 11.
  EXPECT_EQ(form->Font()->Height(), -11);
  EXPECT_EQ(form->Font()->Size(), 8);
  EXPECT_EQ(form->Color(), clBtnFace);
  EXPECT_EQ(form->events, std::vector<std::string>{"FormCreate"});

  // Every field points at its component, nested where the file nests it.
  ASSERT_NE(form->rbnReplace, nullptr);
  // These two are asserted because the lines below dereference them; a null pointer has to end the
  // test here instead of crashing it.
  ASSERT_NE(form->mmiLanguage, nullptr);
  EXPECT_EQ(form->rbnDelete->Parent(), form->grbAction);
  EXPECT_EQ(form->grbAction->Parent(), form);
  EXPECT_EQ(form->rbnReplace->Owner(), form);
  EXPECT_TRUE(form->rbnDelete->Checked());
  EXPECT_FALSE(form->rbnReplace->Checked());
  // Component names are matched without regard to case.
  EXPECT_EQ(form->FindComponent("RBNREPLACE"), form->rbnReplace);
  EXPECT_EQ(form->Menu(), form->MainMenu1);
  EXPECT_EQ(form->MainMenu1->DesignLeft(), 8);
  // Two top-level entries, File and Language; Exit is counted under File.
  ASSERT_EQ(form->MainMenu1->Items()->Count(), 2);
  EXPECT_EQ(form->MainMenu1->Items()->Items(0), form->mmiFile);
  EXPECT_EQ(form->mmiFile->Items(0), form->mmiExit);
  EXPECT_EQ(form->mmiExit->Caption(), "E&xit");
  EXPECT_FALSE(form->mmiLanguage->Visible());
  // Text ends each item with a line break, the last one included.
  EXPECT_EQ(form->chklbxRules->Items()->Text(), "Flat\r\nCharSet\r\n");
  EXPECT_FALSE(form->chklbxRules->Checked(1));
  EXPECT_EQ(form->bbnOk->ModalResult(), mrOk);
  EXPECT_TRUE(form->bbnOk->Default());

  // Fonts: the bold label keeps its own, the group box follows the form's.
  EXPECT_EQ(form->lblTitle->Font()->Style(), TFontStyles{fsBold});
  EXPECT_FALSE(form->lblTitle->ParentFont());
  EXPECT_TRUE(form->grbAction->ParentFont());
  EXPECT_EQ(*form->grbAction->Font(), *form->Font());

  // Tab order as the file gives it, and the bottom-aligned bar laid out after loading.
  EXPECT_EQ(form->chklbxRules->TabOrder(), 0);
  EXPECT_EQ(form->grbAction->TabOrder(), 1);
  // The radio buttons are absent because the list holds the form's direct children, and their
  // parent is the group box.
  EXPECT_EQ(form->TabList(),
            (std::vector<TWinControl*>{form->chklbxRules, form->grbAction, form->bbnOk, form->progressBar}));
  // The bar ends at the client height of 120, so a top of 103 leaves it 17 pixels high; its width
  // is the full client width.
  EXPECT_EQ(form->progressBar->Top(), 103);
  EXPECT_EQ(form->progressBar->Width(), 200);
  EXPECT_FALSE(form->progressBar->ComponentState().Contains(components::csLoading));

  // The handlers are the form's own methods.
  form->mmiExit->Click();
  // The log is now FormCreate, mmiExitClick, FormCloseQuery. There is no FormShow because the form
  // was never shown.
  EXPECT_EQ(form->events.back(), "FormCloseQuery");
  EXPECT_EQ(form->events[1], "mmiExitClick");
}

TEST_F(FormsTest, AModalDialogIsDrivenByTheTestsHandler) {
  TfrmSample* form = Application->CreateForm<TfrmSample>();
  // The handler must be queued before ShowModal, which calls it while the form is on screen.
  // Capturing by reference works because ShowModal returns before the locals go away.
  headless().QueueModal([&](TCustomForm& shown) {
    EXPECT_EQ(&shown, form);
    EXPECT_TRUE(form->Visible());
    // Centred on the 1024 x 768 screen: the frame adds 6 x 41 with the menu.
    EXPECT_EQ(form->Left(), (1024 - 206) / 2);
    // With the client area of 200 x 120 the window measures 206 x 161, so Left is 409 and Top is
    // 607 / 2, cut to 303.
    EXPECT_EQ(form->Top(), (768 - 161) / 2);
    THeadlessBackend::Press(*form->rbnReplace);
    form->chklbxRules->ClickCheck(1);
    // A named variable is needed because KeyDown takes the key by reference.
    Word key = VK_SPACE;
    form->chklbxRules->KeyDown(key, {});
    THeadlessBackend::Press(*form->bbnOk);
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(form->rbnReplace->Checked());
  EXPECT_FALSE(form->rbnDelete->Checked());
  EXPECT_FALSE(form->chklbxRules->Checked(1));  // checked by the click, cleared by the space key
  // The second "ClickCheck 1" comes from the space key, which toggles the item just as the click
  // did. FormCloseQuery is last because pressing OK sets the modal result and thereby starts the
  // close.
  EXPECT_EQ(form->events,
            (std::vector<std::string>{"FormCreate", "FormShow", "rbnClick rbnReplace", "ClickCheck 1",
                                      "KeyDown 32", "ClickCheck 1", "FormCloseQuery"}));
  EXPECT_EQ(headless().ModalForms, std::vector<std::string>{"TfrmSample"});
}

TEST_F(FormsTest, AModalFormThatRefusesToCloseIsAskedAgainAndTheCloseBoxCancels) {
  TfrmSample* form = Application->CreateForm<TfrmSample>();
  form->allowClose = false;
  // The first handler's press is refused by FormCloseQuery, so the form stays modal and the next
  // queued handler runs.
  headless().QueueModal([&](TCustomForm&) { THeadlessBackend::Press(*form->bbnOk); });
  headless().QueueModal([&](TCustomForm&) { form->allowClose = true; });  // leaves by the close box
  // The second handler returns without pressing anything, which counts as the close box. The
  // refused mrOk does not survive: the result is mrCancel.
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(std::count(form->events.begin(), form->events.end(), "FormCloseQuery"), 2);

  // Both handlers are used up. A modal form with nobody to drive it raises an exception instead of
  // waiting forever, and it is hidden again on the way out.
  EXPECT_THROW_MSG(form->ShowModal(), rtl::Exception, "No modal handler for TfrmSample");
  EXPECT_FALSE(form->Visible());
}

TEST_F(FormsTest, PressingADisabledOrHiddenControlFails) {
  TfrmSample* form = Application->CreateForm<TfrmSample>();
  form->Show();
  form->bbnOk->SetEnabled(false);
  EXPECT_THROW_MSG(THeadlessBackend::Press(*form->bbnOk), rtl::Exception, "bbnOk cannot be pressed");
  // Hiding the group box is enough to block the button inside it, whose own visibility is not
  // changed.
  form->grbAction->SetVisible(false);
  EXPECT_THROW_MSG(THeadlessBackend::Press(*form->rbnReplace), rtl::Exception,
                   "rbnReplace cannot be pressed");
  // The refused press must leave the button's state alone.
  EXPECT_FALSE(form->rbnReplace->Checked());
  // Menu items: a hidden parent item hides its sub-items.
  auto* sub = new TMenuItem(form);
  // The name is set because the error message quotes it.
  sub->SetName("mmiEnglish");
  form->mmiLanguage->Add(sub);
  EXPECT_THROW_MSG(THeadlessBackend::Press(*sub), rtl::Exception, "mmiEnglish cannot be pressed");
  // The language menu is hidden in the form file. Showing it makes the sub-item pressable, with no
  // change to the sub-item itself.
  form->mmiLanguage->SetVisible(true);
  bool chosen = false;
  sub->OnClick = [&](components::TObject*) { chosen = true; };
  THeadlessBackend::Press(*sub);
  EXPECT_TRUE(chosen);
}

TEST_F(FormsTest, ClickingAButtonSetsTheFormsModalResultEvenToNone) {
  // The form is a local without an owner, while the buttons are owned by it and go when it is
  // destroyed.
  TForm form(nullptr);
  auto* ok = new TButton(&form);
  ok->SetParent(&form);
  ok->SetModalResult(mrOk);
  auto* other = new TButton(&form);
  other->SetParent(&form);
  std::vector<TModalResult> seen;
  ok->OnClick = [&](TObject*) { seen.push_back(form.ModalResult()); };
  ok->Click();
  EXPECT_EQ(form.ModalResult(), mrOk);
  // This button has no modal result of its own, so its click overwrites the earlier mrOk with
  // mrNone.
  other->Click();
  EXPECT_EQ(form.ModalResult(), mrNone);
  EXPECT_EQ(seen, std::vector<TModalResult>{mrOk});  // set before OnClick runs
}

TEST_F(FormsTest, OnDestroyRunsWhileTheFormIsWholeWhenItsOwnerFreesIt) {
  TfrmSample* form = Application->CreateForm<TfrmSample>();
  bool sawFields = false;
  // Reading a caption through a field needs both the derived part of the form and its child
  // components alive. The flag is a local of the test because it must outlive the form.
  form->OnDestroy = [&](TObject*) { sawFields = form->bbnOk != nullptr && form->bbnOk->Caption() == "OK"; };
  components::Free(Application);
  // Cleared so that no later code uses the freed pointer.
  Application = nullptr;
  EXPECT_TRUE(sawFields);
}

TEST_F(FormsTest, AFormWithoutDefinitionOrWithABadOneFailsClearly) {
  TForm plain(nullptr);
  // The resource is looked up by class name, and a plain TForm has none.
  EXPECT_THROW_MSG(components::ReadForm(plain), rtl::EReadError, "Resource TForm not found");
  TForm other(nullptr);
  // An unknown property stops the reading, and the message gives the component's name from the
  // text along with the property.
  EXPECT_THROW_MSG(components::ReadFormFile("object F: TForm\r\n  Colour = 1\r\nend\r\n", other),
                   rtl::EReadError, "Error reading F.Colour: Property Colour does not exist");
}

TEST_F(FormsTest, TheMainFormRunsUntilItCloses) {
  TfrmSample* form = Application->CreateForm<TfrmSample>();
  // The first form created through Application becomes its main form.
  EXPECT_EQ(Application->MainForm(), form);
  // Set before Run, which shows the form itself and then calls this handler in place of a message
  // loop. Closing the main form is what ends the run.
  headless().SetMainLoopHandler([&](TCustomForm&) { form->mmiExit->Click(); });
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(form->events,
            (std::vector<std::string>{"FormCreate", "FormShow", "mmiExitClick", "FormCloseQuery"}));
}

TEST_F(FormsTest, ReturnAndEscapePressTheDefaultAndCancelButtons) {
  TfrmSample* form = Application->CreateForm<TfrmSample>();
  auto* cancel = new TButton(form);
  cancel->SetParent(form->grbAction);  // found inside a group box too
  cancel->SetCancel(true);
  cancel->SetModalResult(mrCancel);
  // Return goes to the OK button because the form file marks it as the default.
  headless().QueueModal([&](TCustomForm& f) { EXPECT_TRUE(f.DialogKey(VK_RETURN)); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  headless().QueueModal([&](TCustomForm& f) {
    form->bbnOk->SetEnabled(false);
    // Space belongs to neither button, so the key is reported as not handled and the form stays
    // open for Escape.
    EXPECT_FALSE(f.DialogKey(VK_SPACE));
    EXPECT_TRUE(f.DialogKey(VK_ESCAPE));
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_FALSE(form->DialogKey(VK_RETURN));  // the default button is disabled
}

TEST_F(FormsTest, AFormFileMayBeTextABareStreamOrABinaryFormFile) {
  const std::string text =
      "object Form1: TForm\r\n  Caption = 'Hello'\r\n  object Edit1: TEdit\r\n    Text = 'x'\r\n"
      "  end\r\nend\r\n";
  // The same form in three encodings. The reader is not told which one it gets and has to
  // recognise it from the content.
  const std::string inputs[] = {text, streaming::ObjectTextToBinary(text), streaming::TextToResource(text)};
  for (const auto& input : inputs) {
    // A fresh form for each input, so a component left from the previous round cannot satisfy the
    // checks.
    TForm form(nullptr);
    components::ReadFormFile(input, form);
    EXPECT_EQ(form.Caption(), "Hello");
    ASSERT_NE(form.FindComponent("Edit1"), nullptr);
    EXPECT_EQ(static_cast<TEdit*>(form.FindComponent("Edit1"))->Text(), "x");
  }
}

// A .lfm form's UTF-8 strings reach the controls in the code page of their texts, the
// binary as the text; a string the page cannot hold comes as the page's "?", as any wide one.
TEST_F(FormsTest, AUtf8FormGivesItsStringsInTheCodePage) {
  // The expected bytes below depend on this page: it has u-umlaut at FC, sharp s at DF and the
  // euro sign at 80, but no Cyrillic letters.
  ASSERT_TRUE(rtl::SetAnsiCodePage(1252));
  // The literal is split before the "e" because a hex escape takes in as many hex digits as
  // follow, so \x9F would swallow it.
  const std::string text =
      "object F: TForm\n  Caption = 'Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x82\xAC'\n  object L: TLabel\n"
      "    Caption = '\xD0\x9F'\n  end\nend\n";
  // The encoding is given when writing the binary and again when reading it, so both forms of the
  // input must lead to the same captions.
  const std::string binary = streaming::TextToResource(text, streaming::TextEncoding::Utf8);
  for (const std::string& form : {text, binary}) {
    TForm f(nullptr);
    components::ReadFormFile(form, f, streaming::TextEncoding::Utf8);
    EXPECT_EQ(f.Caption(),
              "Gr\xFC\xDF"
              "e \x80");
    auto* label = dynamic_cast<TLabel*>(f.FindComponent("L"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Caption(), "?");
  }
  // Read as an ANSI form, the same text would give every UTF-8 byte as a character.
  TForm ansi(nullptr);
  // Without an encoding argument the bytes are taken as they are: the two of u-umlaut stay C3 BC
  // instead of becoming FC.
  components::ReadFormFile(text, ansi);
  EXPECT_EQ(ansi.Caption(),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC");
}
