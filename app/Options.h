#pragma once
// The rule editor: a modal dialog that holds one rule's title, property pattern, matching
// mode, action and replacement lines. Its definition is the form file Options.dfm. The
// main window creates it for Add and Edit (TfrmConverter::bbnAddClick), gives its
// localiser the main window's dictionary and language, and reads the rule back from it.
//
// OK stays disabled until both fields hold more than blanks. On OK the dialog refuses to
// close, with a message, when the title holds "|" (the settings file stores a rule as
// "Title|Pattern") or when the settings file could not keep the pattern as a section name;
// the user can then correct the field or cancel.

#include <string>
#include <vector>

#include "convert/CharLo.h"
#include "localiser/Localiser.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TfrmOptions : public controls::TForm {
  FW_CLASS(TfrmOptions)
 public:
  explicit TfrmOptions(components::TComponent* AOwner);

  controls::TLabel* lblTitle = nullptr;
  controls::TEdit* edtTitle = nullptr;
  controls::TLabel* lblProperty = nullptr;
  controls::TEdit* edtProperty = nullptr;
  controls::TCheckBox* cbxSimple = nullptr;
  controls::TGroupBox* grbAction = nullptr;
  controls::TRadioButton* rbnDelete = nullptr;
  controls::TRadioButton* rbnReplace = nullptr;
  controls::TLabel* lblLines = nullptr;
  controls::TLabel* lblValueHint = nullptr;
  controls::TRichEdit* memValue = nullptr;
  controls::TBitBtn* bbnOk = nullptr;
  controls::TBitBtn* bbnCancel = nullptr;
  TLingora* LR = nullptr;

  void edtPropertyChange(components::TObject* Sender);
  void rbnReplaceClick(components::TObject* Sender);
  void FormShow(components::TObject* Sender);
  void memValueChange(components::TObject* Sender);
  void FormCloseQuery(components::TObject* Sender, bool& CanClose);

  // The dialog's fields from a rule, and a rule's fields from the dialog (title and
  // pattern trimmed of blanks, the pattern upper-cased; Checked untouched).
  void ShowRule(const TCharacterItem& rule);
  void StoreRule(TCharacterItem& rule) const;
  // Both trimmed fields hold something.
  bool Complete() const;
};

// Texts the code shows, translated by the dialog's localiser.
extern const char* const kLinesSuffix;      // " lines", after the caret's line number
extern const char* const kAddItemCaption;   // "Add new item"
extern const char* const kEditItemCaption;  // "Edit item"
// The messages of a refused OK.
extern const char* const kTitleBarMessage;
extern const char* const kPatternMessage;
// The question of an OK whose replacement lines repeat the rule's own property.
extern const char* const kOwnKeyMessage;
// What the settings file refuses of a rule, as a message; empty when it can keep it.
std::string RuleRefusal(const std::string& title, const std::string& pattern);
// The replacement lines that a replace rule of this pattern would match itself (a line
// "Font.Name = 'Tahoma'" under the pattern "Font.Name"), by their index; such a rule
// replaces its own lines without end and makes every form fail.
std::vector<int> LinesOfTheRulesOwnKey(const std::string& pattern, bool substrings,
                                       const std::vector<std::string>& lines);
// The line without its key: what follows its first "=", leading blanks taken off.
std::string ValueOfLine(const std::string& line);
