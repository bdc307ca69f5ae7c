#pragma once
// The About box: the program's name and version, and that its interface is translated by
// the localiser component. Its definition is the form file About.dfm; it has no handlers of
// its own. The main window (mmiAboutClick) points its localiser to the main window's
// dictionary and language before showing it.

#include "localiser/Localiser.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TfrmAboutConverter : public controls::TForm {
  FW_CLASS(TfrmAboutConverter)
 public:
  explicit TfrmAboutConverter(components::TComponent* AOwner);

  controls::TPanel* Panel1 = nullptr;
  controls::TImage* Image1 = nullptr;
  controls::TLabel* Label1 = nullptr;
  controls::TStaticText* StaticText1 = nullptr;
  controls::TLabel* Label2 = nullptr;
  controls::TLabel* Label3 = nullptr;
  controls::TBevel* Bevel1 = nullptr;
  controls::TLabel* Label5 = nullptr;
  controls::TBitBtn* bbnOk = nullptr;
  TLingora* LR = nullptr;
};
