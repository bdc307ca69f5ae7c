/*
 * Builds a message box by hand from measured font sizes, translates its texts through the
 * localiser and shows it modally. LRMessageDlg calls ShowMessageForm, which has BuildMessageForm
 * create and fill the form, then places, runs and frees it. The build reads titles, icons,
 * captions and modal results from one shared set of tables, so StartMessageDialogUnit must have
 * run first. The tables are plain arrays indexed by dialog kind or button number, so their rows
 * must keep the order of those enumerations.
 */
#include "localiser/LRmsg.h"

#include <cstdint>
#include <cstdlib>

#include "localiser/DictionaryModel.h"
#include "localiser/Localiser.h"
#include "platform/components/ClassBuilder.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Exceptions.h"

namespace LRmsg {

using namespace controls;

const TMessageDialogTables* MessageDialogTables = nullptr;

const char* const NoEnglishWarning =
    "Install in you dictionary Language name \"English\" or change const Language_Default_English to "
    "language "
    "for translate dialog LRMessageDlg!";

// Ending first frees the tables of an earlier start, so a second start leaks nothing. The pointer
// is set last, once every row is filled.
void StartMessageDialogUnit() {
  ExitMessageDialogUnit();
  auto* t = new TMessageDialogTables;
  t->Titles = {"Warning", "Error", "Information", "Confirm", ""};
  t->IconIds = {32515, 32513, 32516, 32514, 0};
  t->ButtonNames = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                    "Ignore", "All", "NoToAll", "YesToAll", "Help"};
  t->ButtonCaptions = {"&Yes",    "&No",  "OK",         "Cancel",      "&Abort", "&Retry",
                       "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help"};
  t->ModalResults = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                     mrIgnore, mrAll, mrNoToAll, mrYesToAll, 0};
  MessageDialogTables = t;
}

void ExitMessageDialogUnit() {
  delete MessageDialogTables;
  MessageDialogTables = nullptr;
}

// --- TMessageForm ---

components::TClass TMessageForm::StaticClass() {
  static const components::TClassInfo info =
      components::TClassBuilder<TMessageForm>("TMessageForm", TForm::StaticClass())
          .Method("HelpClick", &TMessageForm::HelpClick)
          .Build();
  return &info;
}

TMessageForm::TMessageForm(components::TComponent* AOwner) : TForm(AOwner) {
  TFont font;
  // When the backend reports no font, the form keeps the one it has. The whole layout is measured
  // from this font later.
  if (CurrentBackend().MessageBoxFont(font)) Font()->Assign(&font);
}

void TMessageForm::HelpClick(components::TObject*) {
  if (Application) Application->HelpContext(HelpContext());
}

// --- layout ---

int MulDivRound(int a, int b, int c) {
  // The divisor must not be zero. For 10, 7, 4 the product 70 gives 17 remainder 2; twice 2
  // reaches 4, so the result is 18. With -10 it is -18.
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t q = p / c, r = p % c;
  // Round half away from zero: compare twice the remainder with the divisor, by magnitude.
  if (2 * std::llabs(r) >= std::llabs(static_cast<int64_t>(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

TAverageChar MeasureAverageChar(TCanvas& Canvas) {
  TSize size = Canvas.TextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Integer division drops the fraction: a width of 363 gives 6, not 7.
  return {size.cx / 52, size.cy};
}

namespace {

const TMessageDialogTables& tables() {
  if (!MessageDialogTables) throw rtl::Exception("The message dialog's tables are not set up");
  return *MessageDialogTables;
}

TSize screenSize() {
  if (Screen) return {Screen->Width(), Screen->Height()};
  return CurrentBackend().ScreenSize();
}

// A title or caption written in English, in the localiser's current language.
std::string fromEnglish(TLingora* LR, const std::string& word) {
  // Without a localiser the English word is used as it stands. An ELangException from the
  // translation passes through to the caller.
  if (!LR) return word;
  TStatusTranslate status = stNotTranslated;
  std::string translation;
  LR->TranslateBetween(nullptr, nullptr, word, status, Language_Default_English, LR->CurrentLanguage()->Name,
                       translation);
  return translation;
}

}  // namespace

TMessageForm* BuildMessageForm(TLingora* LR, const std::string& Msg, TDialogKind Kind,
                               TDialogButtons Buttons) {
  const TMessageDialogTables& t = tables();
  std::string text = LR ? LR->TranslateString(Msg) : Msg;

  // The holder frees the half-built form if a later step throws, as translating a caption may.
  components::TOwnedPtr<TMessageForm> form(new TMessageForm(Application));
  form->SetBorderStyle(bsDialog);
  TCanvas& canvas = *form->Canvas();
  // The canvas needs the form's font before measuring, or the sizes would not fit the text shown.
  canvas.Font()->Assign(form->Font());
  const TAverageChar avg = MeasureAverageChar(canvas);

  // For an average character of 6 x 13 these come to margins 12 and 13, spacing 15 and 16, buttons
  // 75 x 23 and 6 between buttons.
  const int hMargin = MulDivRound(8, avg.cx, 4);
  const int vMargin = MulDivRound(8, avg.cy, 8);
  const int hSpacing = MulDivRound(10, avg.cx, 4);
  const int vSpacing = MulDivRound(10, avg.cy, 8);
  const int buttonWidth = MulDivRound(50, avg.cx, 4);
  const int buttonHeight = MulDivRound(14, avg.cy, 8);
  const int buttonSpacing = MulDivRound(4, avg.cx, 4);

  const TSize screen = screenSize();
  const TSize textSize =
      canvas.TextRectExtent(text, screen.cx / 2, TTextFlags{TTextFlag::WordBreak, TTextFlag::ExpandTabs});

  const int iconId = t.IconIds[Kind];
  int iconTextWidth = textSize.cx;
  int iconTextHeight = textSize.cy;
  if (iconId != 0) {
    iconTextWidth += 32 + hSpacing;
    if (iconTextHeight < 32) iconTextHeight = 32;
  }

  int count = 0;
  for (int b = 0; b < DialogButtonCount; ++b)
    if (Buttons.Contains(static_cast<TMsgDlgBtn>(b))) ++count;
  // Without the zero case, an empty set would give a negative width. Two buttons of 75 with a gap
  // of 6 take 156.
  const int groupWidth = count == 0 ? 0 : count * buttonWidth + (count - 1) * buttonSpacing;

  // With a 200 x 13 text, an icon and two such buttons, the text area is 247 x 32, so the client
  // area becomes 247 + 24 = 271 by 32 + 23 + 16 + 26 = 97.
  form->SetClientWidth((iconTextWidth > groupWidth ? iconTextWidth : groupWidth) + 2 * hMargin);
  form->SetClientHeight(iconTextHeight + buttonHeight + vSpacing + 2 * vMargin);
  // Centring uses the outer size, so it has to follow the setting of the client size.
  form->SetLeft(screen.cx / 2 - form->Width() / 2);
  form->SetTop(screen.cy / 2 - form->Height() / 2);

  const std::string title =
      Kind == mtCustom ? (Application ? Application->Title() : std::string()) : t.Titles[Kind];
  form->SetCaption(fromEnglish(LR, title));

  if (iconId != 0) {
    auto* image = new TImage(form.get());
    image->SetName("Image");
    image->SetParent(form.get());
    image->SetBounds(hMargin, vMargin, 32, 32);
    std::string icon = CurrentBackend().StandardIcon(iconId);
    // Without icon bytes the image stays blank, but its space remains reserved and the icon number
    // is still recorded.
    if (!icon.empty()) image->Picture()->Icon()->LoadFromBytes(std::move(icon));
    form->SetIconId(iconId);
  }

  auto* message = new TLabel(form.get());
  message->SetName("Message");
  message->SetParent(form.get());
  message->SetAutoSize(false);
  message->SetWordWrap(true);
  message->SetCaption(text);
  // The difference is the icon's share of the width: 47 in the example, so the text starts at 59;
  // without an icon it starts at the margin.
  message->SetBounds(iconTextWidth - textSize.cx + hMargin, vMargin, textSize.cx, textSize.cy);

  auto inSet = [&](TMsgDlgBtn b) { return Buttons.Contains(b); };
  // The last choice is a fallback that may not be in the set; then no button matches in the loop.
  // Abort, Retry, Ignore gets Retry as default and no cancel button, while OK alone is both.
  const int defaultButton = inSet(mbOK) ? mbOK : inSet(mbYes) ? mbYes : mbRetry;
  const int cancelButton = inSet(mbCancel) ? mbCancel : inSet(mbNo) ? mbNo : mbOK;

  int x = (form->ClientWidth() - groupWidth) / 2;
  const int y = iconTextHeight + vMargin + vSpacing;
  for (int b = 0; b < DialogButtonCount; ++b) {
    // Skipping before x advances leaves no gap for an absent button.
    if (!inSet(static_cast<TMsgDlgBtn>(b))) continue;
    auto* button = new TButton(form.get());
    button->SetName(t.ButtonNames[b]);
    button->SetParent(form.get());
    button->SetCaption(fromEnglish(LR, t.ButtonCaptions[b]));
    button->SetModalResult(t.ModalResults[b]);
    if (b == defaultButton) button->SetDefault(true);
    if (b == cancelButton) button->SetCancel(true);
    button->SetBounds(x, y, buttonWidth, buttonHeight);
    if (b == mbHelp) {
      // The handler takes a plain pointer by value, because the local holder is gone once this
      // function returns. The button belongs to the form.
      TMessageForm* owner = form.get();
      button->OnClick.Bind("HelpClick", [owner](components::TObject* sender) { owner->HelpClick(sender); });
    }
    x += buttonWidth + buttonSpacing;
  }
  return form.release();
}

int ShowMessageForm(TLingora* LR, const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons,
                    int HelpCtx, int X, int Y, const std::string& HelpFileName) {
  components::TOwnedPtr<TMessageForm> form(BuildMessageForm(LR, Msg, Kind, Buttons));
  form->SetHelpContext(HelpCtx);
  form->SetHelpFile(HelpFileName);
  // Each coordinate is checked by itself, so X = 100 with Y = -1 moves the box sideways and keeps
  // it centred vertically.
  if (X >= 0) form->SetLeft(X);
  if (Y >= 0) form->SetTop(Y);
  return form->ShowModal();
}

int LRMessageDlg(TLingora* LR, const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons,
                 int HelpCtx) {
  // Only ELangException is caught; other errors go straight to the caller. The warning uses the
  // platform's box, which needs none of the translations that just failed.
  try {
    return ShowMessageForm(LR, Msg, Kind, Buttons, HelpCtx, -1, -1, "");
  } catch (const ELangException&) {
    MessageDlg(NoEnglishWarning, mtWarning, {mbOK}, 0);
  }
  // Nothing has changed, so this normally raises the same error, which the caller gets.
  return ShowMessageForm(LR, Msg, Kind, Buttons, HelpCtx, -1, -1, "");
}

}  // namespace LRmsg
