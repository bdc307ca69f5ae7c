/*
 * These tests show message boxes on a headless backend and check what a user would see and what
 * the call returns. A handler is queued first, then the box is shown; the backend runs the handler
 * while the box is open, and the handler copies its state or presses keys and buttons. Layout,
 * titles, captions, key handling, help and translation through a dictionary are covered, as are
 * the failures when English, a modal handler or the dialog's tables are absent. The rounding
 * helper is tested on its own.
 */
#include "localiser/LRmsg.h"

#include <string>
#include <vector>

#include "localiser/Localiser.h"
#include "localiser/TranslatedMessage.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"
#include "tests/localiser/LocaliserTestSupport.h"

using namespace controls;
using namespace LRmsg;

namespace {

// A control's left, top, width and height.
struct Box {
  int l = 0, t = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};
// GoogleTest finds this by the argument's type and prints a failed comparison as "59,13 24x13"
// instead of raw bytes.
void PrintTo(const Box& b, std::ostream* os) {
  *os << b.l << "," << b.t << " " << b.w << "x" << b.h;
}

class MessageDialogTest : public lrtest::LocaliserTest {
 protected:
  // The controls and the dialog's tables are set up before the base fixture, and TearDown undoes
  // the three steps in reverse order.
  void SetUp() override {
    InitControls();
    StartMessageDialogUnit();
    LocaliserTest::SetUp();
  }
  void TearDown() override {
    LocaliserTest::TearDown();
    ExitMessageDialogUnit();
    DoneControls();
  }

  // The box as the user sees it, taken while it is shown.
  struct Seen {
    // Everything is held by value, so a test can compare it after the modal call has returned.
    std::string Title;
    int ClientWidth = 0, ClientHeight = 0, Left = 0, Top = 0;
    std::string Text;
    Box Label;
    bool HasImage = false;
    Box Image;
    int IconId = 0;
    std::vector<std::string> Buttons;  // "Name caption x,y wxh"
    std::string Default, Cancel;
  };

  static Seen Look(TCustomForm& f) {
    Seen s;
    s.Title = f.Caption();
    s.ClientWidth = f.ClientWidth();
    s.ClientHeight = f.ClientHeight();
    s.Left = f.Left();
    s.Top = f.Top();
    for (int i = 0; i < f.ControlCount(); ++i) {
      TControl* c = f.Controls(i);
      if (auto* l = dynamic_cast<TLabel*>(c)) {
        EXPECT_EQ(l->Name(), "Message");
        EXPECT_TRUE(l->WordWrap());
        s.Text = l->Caption();
        s.Label = {l->Left(), l->Top(), l->Width(), l->Height()};
      } else if (auto* im = dynamic_cast<TImage*>(c)) {
        EXPECT_EQ(im->Name(), "Image");
        s.HasImage = true;
        s.Image = {im->Left(), im->Top(), im->Width(), im->Height()};
      } else if (auto* b = dynamic_cast<TButton*>(c)) {
        s.Buttons.push_back(b->Name() + " " + b->Caption() + " " + std::to_string(b->Left()) + "," +
                            std::to_string(b->Top()) + " " + std::to_string(b->Width()) + "x" +
                            std::to_string(b->Height()));
        // Names are appended, not assigned, so two default buttons would show up as a joined name
        // such as "YesNo" and fail the comparison. The same holds for Cancel.
        if (b->Default()) s.Default += b->Name();
        if (b->Cancel()) s.Cancel += b->Name();
      }
    }
    // For a form of another class the icon number stays 0, the same as for a box without an icon.
    if (auto* m = dynamic_cast<TMessageForm*>(&f)) s.IconId = m->IconId();
    return s;
  }

  // Shows the box and returns what was seen; the close box closes it.
  Seen ShowAndLook(TLingora* lr, const std::string& msg, TDialogKind kind, TDialogButtons buttons) {
    Seen seen;
    // The handler must be queued before the call, because ShowMessageForm returns only once the
    // box has closed.
    Headless().QueueModal([&](TCustomForm& f) { seen = Look(f); });
    ShowMessageForm(lr, msg, kind, buttons, 0, -1, -1, "");
    return seen;
  }
};

// The headless metric gives an average character of 6 x 13, so: margins 12 and 13,
// spacing 15 and 16 (16.25), buttons 75 x 23 (22.75), 6 apart.
TEST_F(MessageDialogTest, LayoutFollowsTheAverageCharacter) {
  const std::string wrapped = [] {  // 30 words of 4 letters: 149 characters, 894 pixels
    std::string s;
    for (int i = 0; i < 30; ++i) s += i ? " abcd" : "abcd";
    return s;
  }();
  struct Case {
    const char* what;
    TDialogKind kind;
    TDialogButtons buttons;
    std::string msg;
    // The width is the larger of the text row and the button row, with margins. For "Done" the
    // text needs 59 + 24 + 12 = 95 and one button 12 + 75 + 12 = 99, so 99 wins. The height is 13
    // + 32 + 16 + 23 + 13 = 97, as the icon is taller than one or two lines of text. Left follows
    // from centring on a 1024 wide screen with 6 for the frame: 512 - (99 + 6) / 2 = 460, in whole
    // numbers.
    int clientWidth, clientHeight, left, top;
    // With an icon the text starts at 12 + 32 + 15 = 59. Each character is 6 wide, so "Save
    // changes?" takes 13 * 6 = 78. In the custom case the tab runs to the eighth character, which
    // makes "a\tb" 9 characters or 54 wide.
    Box label;
    // The button row is centred in the client width: (575 - 75) / 2 = 250 for the wrapped text.
    // Further buttons follow at steps of 75 + 6 = 81, hence 12, 93 and 174. Their top is 61 with
    // an icon, 13 + 32 + 16, and 42 without one, 13 + 13 + 16.
    std::vector<std::string> buttonsSeen;
    // A single OK serves as both default and cancel button. Abort, Retry and Ignore have Retry as
    // default and no cancel button at all, which leaves the second name empty.
    std::string defaultButton, cancelButton;
  } cases[] = {
      {"run summary",
       mtInformation,
       {mbOK},
       "Done",
       99,
       97,
       460,
       325,
       {59, 13, 24, 13},
       {"OK OK 12,61 75x23"},
       "OK",
       "OK"},
      {"yes and no",
       mtConfirmation,
       {mbYes, mbNo},
       "Save changes?",
       180,
       97,
       419,
       325,
       {59, 13, 78, 13},
       {"Yes &Yes 12,61 75x23", "No &No 93,61 75x23"},
       "Yes",
       "No"},
      {"abort retry ignore",
       mtError,
       {mbAbort, mbRetry, mbIgnore},
       "Done",
       261,
       97,
       379,
       325,
       {59, 13, 24, 13},
       {"Abort &Abort 12,61 75x23", "Retry &Retry 93,61 75x23", "Ignore &Ignore 174,61 75x23"},
       "Retry",
       ""},
      // Broken between words at half the screen (512): 17 words (504) and 13 words.
      {"wider than half the screen",
       mtWarning,
       {mbOK},
       wrapped,
       575,
       97,
       222,
       325,
       {59, 13, 504, 26},
       {"OK OK 250,61 75x23"},
       "OK",
       "OK"},
      // One word of 100 letters is wider than the break width and widens the box.
      {"one long word",
       mtInformation,
       {mbOK},
       std::string(100, 'w'),
       671,
       97,
       174,
       325,
       {59, 13, 600, 13},
       {"OK OK 298,61 75x23"},
       "OK",
       "OK"},
      // Without an icon the text starts at the margin and the text area keeps its height.
      {"custom kind",
       mtCustom,
       {mbOK, mbCancel},
       "a\tb",
       180,
       78,
       419,
       334,
       {12, 13, 54, 13},
       {"OK OK 12,42 75x23", "Cancel Cancel 93,42 75x23"},
       "OK",
       "Cancel"},
  };
  Application->SetTitle("Formwright");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seen s = ShowAndLook(nullptr, c.msg, c.kind, c.buttons);
    EXPECT_EQ(s.ClientWidth, c.clientWidth);
    EXPECT_EQ(s.ClientHeight, c.clientHeight);
    EXPECT_EQ(s.Left, c.left);
    EXPECT_EQ(s.Top, c.top);
    // The caption remains the message as passed; the breaks between words come from the label's
    // wrapping and are not written into the text.
    EXPECT_EQ(s.Text, c.msg);
    EXPECT_EQ(s.Label, c.label);
    EXPECT_EQ(s.Buttons, c.buttonsSeen);
    EXPECT_EQ(s.Default, c.defaultButton);
    EXPECT_EQ(s.Cancel, c.cancelButton);
    const bool icon = c.kind != mtCustom;
    EXPECT_EQ(s.HasImage, icon);
    if (icon) {
      EXPECT_EQ(s.Image, (Box{12, 13, 32, 32}));
    }
  }
}

TEST_F(MessageDialogTest, KindsGiveTitleAndIcon) {
  struct Case {
    TDialogKind kind;
    const char* title;
    int icon;
  } cases[] = {{mtWarning, "Warning", 32515},
               {mtError, "Error", 32513},
               {mtInformation, "Information", 32516},
               {mtConfirmation, "Confirm", 32514},
               {mtCustom, "The application", 0}};
  // Only the custom kind has no title of its own and shows this one instead.
  Application->SetTitle("The application");
  for (const Case& c : cases) {
    Seen s = ShowAndLook(nullptr, "x", c.kind, {mbOK});
    EXPECT_EQ(s.Title, c.title);
    EXPECT_EQ(s.IconId, c.icon) << c.title;
  }
}

TEST_F(MessageDialogTest, EveryButtonHasItsNameCaptionAndResult) {
  struct Case {
    TMsgDlgBtn button;
    const char* name;
    const char* caption;
    int result;
  } cases[] = {{mbYes, "Yes", "&Yes", 6},
               {mbNo, "No", "&No", 7},
               {mbOK, "OK", "OK", 1},
               {mbCancel, "Cancel", "Cancel", 2},
               {mbAbort, "Abort", "&Abort", 3},
               {mbRetry, "Retry", "&Retry", 4},
               {mbIgnore, "Ignore", "&Ignore", 5},
               {mbAll, "All", "&All", 8},
               {mbNoToAll, "NoToAll", "N&o to All", 9},
               {mbYesToAll, "YesToAll", "Yes to &All", 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless().QueueModal([&](TCustomForm& f) {
      // Buttons are looked up by component name, because captions carry an ampersand for the
      // access key and change with the language.
      auto* b = dynamic_cast<TButton*>(f.FindComponent(c.name));
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->Caption(), c.caption);
      // Pressing the button closes the box, and its result becomes the return value of the call
      // below.
      THeadlessBackend::Press(*b);
    });
    EXPECT_EQ(::LRMessageDlg(nullptr, "x", mtCustom, {c.button}, 0), c.result);
  }
}

TEST_F(MessageDialogTest, ReturnAndEscapeUseTheDefaultAndCancelButtons) {
  struct Case {
    TDialogButtons buttons;
    Word key;
    int result;  // mrNone: the key does nothing, the close box closes with Cancel
  } cases[] = {{{mbOK}, VK_RETURN, mrOk},
               {{mbOK}, VK_ESCAPE, mrOk},
               {{mbYes, mbNo}, VK_RETURN, mrYes},
               {{mbYes, mbNo}, VK_ESCAPE, mrNo},
               {{mbAbort, mbRetry, mbIgnore}, VK_RETURN, mrRetry},
               {{mbAbort, mbRetry, mbIgnore}, VK_ESCAPE, mrNone}};
  for (const Case& c : cases) {
    bool taken = false;
    // DialogKey tells whether a button took the key. If none did, the box is still open when the
    // handler ends and the close box ends it.
    Headless().QueueModal([&](TCustomForm& f) { taken = f.DialogKey(c.key); });
    int result = ::LRMessageDlg(nullptr, "x", mtInformation, c.buttons, 0);
    EXPECT_EQ(taken, c.result != mrNone);
    // Escape on Abort, Retry and Ignore finds no cancel button, so the key is not taken and the
    // call returns mrCancel from the close box, although the box has no Cancel button.
    EXPECT_EQ(result, c.result == mrNone ? mrCancel : c.result);
  }
}

TEST_F(MessageDialogTest, HelpAsksForTheTopicAndDoesNotClose) {
  std::vector<int> asked;
  Application->OnHelp = [&](int context, bool& handled) {
    asked.push_back(context);
    // Setting this reports the request as dealt with by the program.
    handled = true;
  };
  std::string helpFile;
  int left = 0, top = 0;
  Headless().QueueModal([&](TCustomForm& f) {
    helpFile = f.HelpFile();
    left = f.Left();
    top = f.Top();
    THeadlessBackend::Press(*dynamic_cast<TControl*>(f.FindComponent("Help")));
    // Help leaves the modal result at mrNone, so the box stays open and the OK press below is what
    // ends it.
    EXPECT_EQ(f.ModalResult(), mrNone);
    THeadlessBackend::Press(*dynamic_cast<TControl*>(f.FindComponent("OK")));
  });
  // The context 77 has to arrive at OnHelp, and the help file name at the form. A left of 10 is
  // used as given, while -1 for the top asks for centring.
  EXPECT_EQ(ShowMessageForm(nullptr, "x", mtInformation, {mbOK, mbHelp}, 77, 10, -1, "topics.hlp"), mrOk);
  EXPECT_EQ(asked, std::vector<int>{77});
  EXPECT_EQ(helpFile, "topics.hlp");
  EXPECT_EQ(left, 10);
  EXPECT_EQ(top, 325);  // centred: 768 / 2 - (97 + 22) / 2
}

TEST_F(MessageDialogTest, MessageTitleAndCaptionsAreTranslated) {
  // The captions are looked up with their ampersands, so the dictionary's entries must contain
  // them too.
  lrtest::RegisterDictionary("dict.lgf", {{"English", "EN", "English"}, {"German", "DE", "Deutsch"}},
                             {{"Confirm", "Bestaetigen"},
                              {"&Yes", "&Ja, unbedingt"},
                              {"&No", "&Nein"},
                              {"Save changes?", "Aenderungen speichern?"},
                              {"Formwright", "Formschmied"}});
  TLingora lr(nullptr);
  lr.SetFileName("dict.lgf");
  lr.SetLanguageByName("German");
  // The message, title and captions are passed in or built in English, then translated to the
  // localiser's current language.
  Seen s = ShowAndLook(&lr, "Save changes?", mtConfirmation, {mbYes, mbNo});
  EXPECT_EQ(s.Title, "Bestaetigen");
  EXPECT_EQ(s.Text, "Aenderungen speichern?");
  // The width follows from the font alone, whatever the caption's length.
  EXPECT_EQ(s.Buttons, (std::vector<std::string>{"Yes &Ja, unbedingt 23,61 75x23", "No &Nein 104,61 75x23"}));
  // The translated message has 22 characters, 22 * 6 = 132. The client width becomes 59 + 132 + 12
  // = 203, and the two buttons, 156 wide together, start at (203 - 156) / 2 = 23.
  EXPECT_EQ(s.Label, (Box{59, 13, 132, 13}));
  // A custom box takes the application's title, translated from English as well.
  Application->SetTitle("Formwright");
  Seen custom = ShowAndLook(&lr, "x", mtCustom, {mbOK});
  EXPECT_EQ(custom.Title, "Formschmied");
  EXPECT_FALSE(custom.HasImage);
  EXPECT_TRUE(Headless().MessageBoxes.empty());
}

TEST_F(MessageDialogTest, WithoutEnglishTheWarningComesOnceAndTheRetryFails) {
  // English is the language the dialog translates from, so a dictionary without such a column
  // cannot serve it.
  lrtest::RegisterDictionary("dict.lgf", {{"German", "DE", "Deutsch"}, {"French", "FR", "Francais"}},
                             {{"Fertig", "Fini"}});
  TLingora lr(nullptr);
  lr.SetFileName("dict.lgf");
  EXPECT_THROW_MSG(::LRMessageDlg(&lr, "Fertig", mtInformation, {mbOK}, 0), ELangException,
                   "Language not registration.\r\nThis is English");
  // The count must hold before the first request is read, hence the assertion. A second warning
  // would mean the failing retry had warned again.
  ASSERT_EQ(Headless().MessageBoxes.size(), 1u);
  const TMessageBoxRequest& w = Headless().MessageBoxes[0];
  EXPECT_EQ(w.Text,
            "Install in you dictionary Language name \"English\" or change const Language_Default_English to "
            "language for translate dialog LRMessageDlg!");
  EXPECT_EQ(w.Caption, "Warning");
  EXPECT_EQ(w.Type, mtWarning);
  EXPECT_EQ(w.Buttons, TMsgDlgButtons{mbOK});
  // The exception leaves the call before a form is shown, so the user sees the warning and no
  // message box.
  EXPECT_TRUE(Headless().ModalForms.empty());
}

TEST_F(MessageDialogTest, OtherErrorsReachTheCallerWithoutWarning) {
  // No modal handler: the backend refuses to run the box.
  EXPECT_THROW_MSG(::LRMessageDlg(nullptr, "x", mtInformation, {mbOK}, 0), rtl::Exception,
                   "No modal handler for TMessageForm");
  // The warning is meant for the absent English column alone; another exception passes through
  // with its own text.
  EXPECT_TRUE(Headless().MessageBoxes.empty());
}

TEST_F(MessageDialogTest, TheBoxNeedsItsTables) {
  // The fixture has already set the tables up, so they are taken away here to reach the error.
  ExitMessageDialogUnit();
  EXPECT_EQ(MessageDialogTables, nullptr);
  EXPECT_THROW_MSG(BuildMessageForm(nullptr, "x", mtInformation, {mbOK}), rtl::Exception,
                   "The message dialog's tables are not set up");
  // The unit is started again so that TearDown finds the state it expects to undo.
  StartMessageDialogUnit();
  EXPECT_NE(MessageDialogTables, nullptr);
}

TEST(MulDivRound, RoundsHalvesAwayFromZeroIn64Bits) {
  struct Case {
    // Exact halves move away from zero whatever the signs: 5 / 2 gives 3, and -5 / 2 and 5 / -2
    // both give -3. Other values go to the nearest: 10 * 13 / 8 = 16.25 gives 16 and 14 * 13 / 8 =
    // 22.75 gives 23, the spacing and button height of the layout test. In the last two rows the
    // product of 6000000000 does not fit in 32 bits, though the quotient does, so the
    // multiplication has to be done in 64 bits.
    int a, b, c, expected;
  } cases[] = {{10, 13, 8, 16},
               {14, 13, 8, 23},
               {1, 5, 2, 3},
               {-1, 5, 2, -3},
               {3, 1, 2, 2},
               {-3, 1, 2, -2},
               {5, 1, -2, -3},
               {7, 1, 4, 2},
               {5, 1, 4, 1},
               {2000000000, 3, 4, 1500000000},
               {-2000000000, 3, 4, -1500000000}};
  for (const Case& c : cases)
    EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

}  // namespace
