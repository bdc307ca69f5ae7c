#pragma once
// The translated message dialog: a message box built like the system's, laid out from the
// font's average character, whose message goes through the localiser's ordinary text
// translation and whose title and button captions are written in English and translated
// from the dictionary language Language_Default_English into the localiser's current one.
//
// Layout (cx, cy: the average character of the box's font; every value a * b / c rounded
// to the nearest integer, halves away from zero, with a 64-bit product):
//   margins       8 cx / 4 across, 8 cy / 8 down
//   spacing      10 cx / 4 across, 10 cy / 8 down
//   button       50 cx / 4 x 14 cy / 8, buttons 4 cx / 4 apart
// The text is measured broken between words at half the screen width; an icon adds
// 32 + spacing in front of it and makes the text area at least 32 high. The buttons stand
// centred under the text area in bit order.
//
// The dialog's tables live from StartMessageDialogUnit to ExitMessageDialogUnit, the first
// unit to start and the last to end.

#include <array>
#include <string>

#include "platform/controls/Backend.h"
#include "platform/controls/Forms.h"

class TLingora;

namespace LRmsg {

// The dictionary language the titles and button captions are written in.
inline constexpr const char* Language_Default_English = "English";

// Warning, Error, Information, Confirmation, Custom: the platform's kinds, same values.
using TDialogKind = controls::TMsgDlgType;
// Bit i stands for the button in row i of the button table (Yes ... Help).
using TDialogButtons = controls::TMsgDlgButtons;

inline constexpr int DialogKindCount = 5;
inline constexpr int DialogButtonCount = 11;

struct TMessageDialogTables {
  // Titles per kind; Custom's is empty (the application's title stands in).
  std::array<std::string, DialogKindCount> Titles;
  // System icon per kind; 0 for none.
  std::array<int, DialogKindCount> IconIds{};
  std::array<std::string, DialogButtonCount> ButtonNames;
  std::array<std::string, DialogButtonCount> ButtonCaptions;
  std::array<int, DialogButtonCount> ModalResults{};
};

// Null outside the unit's start and exit.
extern const TMessageDialogTables* MessageDialogTables;
// Fills the tables; starting a started unit first ends it.
void StartMessageDialogUnit();
// Releases the tables; safe when the unit has not started.
void ExitMessageDialogUnit();

// Shown, untranslated, when the dictionary lacks Language_Default_English or the current
// language.
extern const char* const NoEnglishWarning;

// The box: created empty and filled by BuildMessageForm.
class TMessageForm : public controls::TForm {
  FW_CLASS(TMessageForm)
 public:
  // Takes the system's message-box font when the system reports one.
  explicit TMessageForm(components::TComponent* AOwner);
  // The Help button's click: asks the application for the help topic of HelpContext.
  void HelpClick(components::TObject* Sender);
  // The system icon shown (0: none). The picture comes from the backend when it has one.
  int IconId() const { return FIconId; }
  void SetIconId(int id) { FIconId = id; }

 private:
  int FIconId = 0;
};

struct TAverageChar {
  int cx = 0;
  int cy = 0;
};
// The average character of the canvas's font: the 52 letters A-Z a-z measured, width / 52.
TAverageChar MeasureAverageChar(controls::TCanvas& Canvas);

// a * b / c rounded to the nearest integer, halves away from zero, the product in 64 bits.
int MulDivRound(int a, int b, int c);

// A new box, owned by the application and not shown; the caller frees it. Translation
// errors (ELangException) leave it; nothing is left behind then. LR may be null: no
// translation at all.
TMessageForm* BuildMessageForm(TLingora* LR, const std::string& Msg, TDialogKind Kind,
                               TDialogButtons Buttons);
// Builds, places (a left or top below 0 keeps the centred position), shows modally and
// frees the box; the modal result of the button that closed it.
int ShowMessageForm(TLingora* LR, const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons,
                    int HelpCtx, int X, int Y, const std::string& HelpFileName);
// ShowMessageForm centred without a help file. When the dictionary lacks a language it
// needs (ELangException), shows NoEnglishWarning in the platform's plain box and tries once
// more; an error of that second try reaches the caller.
int LRMessageDlg(TLingora* LR, const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons, int HelpCtx);

}  // namespace LRmsg
