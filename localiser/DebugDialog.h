#pragma once
// The debug dialog: one row (panel, label, edit field) per dictionary column, in a scroll
// box, showing the texts of a gap in the dictionary for the translator to complete.
// "OK" (modal result 1) adds the rows as a new entry, "&Ignore" (5) leaves it, "I&gn. all"
// (8) ends the dialog mode. The layout is the form file DebugDialog.dfm. The focus opens in
// the first row to translate.

#include <memory>

#include "localiser/DictionaryModel.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TfrmDebugWordLR : public controls::TForm {
  FW_CLASS(TfrmDebugWordLR)
 public:
  explicit TfrmDebugWordLR(components::TComponent* AOwner);

  controls::TBitBtn* bbnOk = nullptr;
  controls::TBitBtn* bbnCancel = nullptr;
  controls::TBitBtn* bbnIgnoreAll = nullptr;
  controls::TScrollBox* scrDebug = nullptr;

  TLanguageList* DialogLanguages = nullptr;  // not owned
  // The column whose text is the new entry's key (the localiser's main language): its row
  // is marked, read-only and out of the tab order, so that typing cannot change the key.
  std::string MainLanguageName;
  TLanguageWord DialogWords;
  std::unique_ptr<rtl::TStringList> Edits;  // row number -> the row's edit field
  controls::TEdit* ActiveEdit = nullptr;
  int ActiveIndex = 0;

  void FormCreate(components::TObject* Sender);
  void FormResize(components::TObject* Sender);
  void FormShow(components::TObject* Sender);
  void edt1Enter(components::TObject* Sender);
  void edt1Change(components::TObject* Sender);
};

// Makes the dialog's form file known to the form reader (done at the unit's start).
void RegisterLocaliserForms();
