// Every control class of this layer, registered for the form reader.
#include "platform/controls/Buttons.h"
#include "platform/controls/CheckLst.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

namespace controls {

// For the classes in Menus.cpp and StdCtrls.cpp, StaticClass builds the description on first use
// and asks for the parent's, so bases such as TMenu or TCustomEdit are described without being
// listed. The list names the concrete classes, and a new control class needs an entry too. Call
// this before reading a form that uses them, since defining a class does not register it.
void RegisterControlClasses() {
  components::RegisterClasses({
      TForm::StaticClass(),        TLabel::StaticClass(),       TEdit::StaticClass(),
      TMemo::StaticClass(),        TButton::StaticClass(),      TCheckBox::StaticClass(),
      TRadioButton::StaticClass(), TGroupBox::StaticClass(),    TListBox::StaticClass(),
      TComboBox::StaticClass(),    TStaticText::StaticClass(),  TCheckListBox::StaticClass(),
      TProgressBar::StaticClass(), TRichEdit::StaticClass(),    TPanel::StaticClass(),
      TImage::StaticClass(),       TBevel::StaticClass(),       TRadioGroup::StaticClass(),
      TBitBtn::StaticClass(),      TSpeedButton::StaticClass(), TDrawGrid::StaticClass(),
      TStringGrid::StaticClass(),  TScrollBox::StaticClass(),   TMainMenu::StaticClass(),
      TMenuItem::StaticClass(),    TOpenDialog::StaticClass(),  TSaveDialog::StaticClass(),
  });
}

}  // namespace controls
