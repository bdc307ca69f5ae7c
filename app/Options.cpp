/*
 * Moves one rule between a TCharacterItem and the dialog's controls, and checks it before OK may
 * close the dialog. ShowRule fills the controls, the change and click handlers keep the OK button,
 * the memo and the line caption in step with them, and StoreRule reads the controls back.
 * FormCloseQuery stands between the two: it passes the raw control texts to the free functions
 * RuleRefusal and LinesOfTheRulesOwnKey. Those trim and upper-case the pattern as StoreRule does,
 * so the form that is checked is the form that gets stored.
 */
#include "app/Options.h"

#include "convert/ConvertEngine.h"
#include "convert/Settings.h"
#include "localiser/TranslatedMessage.h"
#include "localiser/WordText.h"
#include "platform/components/ClassBuilder.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/SysUtils.h"

using components::TClassBuilder;
using components::TObject;
using namespace controls;

// The number is joined straight to the translated text, so the leading blank belongs to it and a
// translation has to bring its own.
const char* const kLinesSuffix = " lines";
const char* const kAddItemCaption = "Add new item";
const char* const kEditItemCaption = "Edit item";
const char* const kTitleBarMessage = "The title must not contain the character \"|\".";
const char* const kPatternMessage =
    "The settings file cannot keep this property name. It must not be the name of one of the file's own "
    "sections, begin with \"~Lines \", hold \"]\" or a line break, or begin or end with white space.";
const char* const kOwnKeyMessage =
    "A replacement line begins with the rule's own property, so the rule would replace its own lines and "
    "every "
    "form would fail. The lines give the new value only.\r\nKeep only the value of such lines?";

components::TClass TfrmOptions::StaticClass() {
  using T = TfrmOptions;
  // Built once, at the first call, and kept for the rest of the program, so the returned pointer
  // stays valid. The strings tie names to members and have to change together with the form file.
  static const components::TClassInfo info = TClassBuilder<T>("TfrmOptions", TForm::StaticClass())
                                                 .Field("lblTitle", &T::lblTitle)
                                                 .Field("edtTitle", &T::edtTitle)
                                                 .Field("lblProperty", &T::lblProperty)
                                                 .Field("edtProperty", &T::edtProperty)
                                                 .Field("cbxSimple", &T::cbxSimple)
                                                 .Field("grbAction", &T::grbAction)
                                                 .Field("rbnDelete", &T::rbnDelete)
                                                 .Field("rbnReplace", &T::rbnReplace)
                                                 .Field("lblLines", &T::lblLines)
                                                 .Field("lblValueHint", &T::lblValueHint)
                                                 .Field("memValue", &T::memValue)
                                                 .Field("bbnOk", &T::bbnOk)
                                                 .Field("bbnCancel", &T::bbnCancel)
                                                 .Field("LR", &T::LR)
                                                 .Method("edtPropertyChange", &T::edtPropertyChange)
                                                 .Method("rbnReplaceClick", &T::rbnReplaceClick)
                                                 .Method("FormShow", &T::FormShow)
                                                 .Method("memValueChange", &T::memValueChange)
                                                 .Method("FormCloseQuery", &T::FormCloseQuery)
                                                 .Build();
  return &info;
}

TfrmOptions::TfrmOptions(components::TComponent* AOwner) : TForm(AOwner) {
  InitForm();
  // Refusing a rule the settings file cannot keep is ours, not the definition's.
  OnCloseQuery.Bind("FormCloseQuery", [this](TObject* s, bool& c) { FormCloseQuery(s, c); });
}

bool TfrmOptions::Complete() const {
  // Trims as StoreRule does, so a title of three blanks counts as empty here instead of being
  // stored as "".
  return !rtl::TrimBlanks(edtProperty->Text()).empty() && !rtl::TrimBlanks(edtTitle->Text()).empty();
}

void TfrmOptions::edtPropertyChange(TObject*) {
  // The reader sets the fields before the button exists.
  if (bbnOk && edtProperty && edtTitle) bbnOk->SetEnabled(Complete());
}

void TfrmOptions::rbnReplaceClick(TObject*) {
  // Either pointer can still be null while the form is being read.
  if (!memValue || !rbnReplace) return;
  const bool replace = rbnReplace->Checked();
  memValue->SetEnabled(replace);
  memValue->SetColor(replace ? clWindow : clBtnFace);
}

// GCC 12 gives a false overlap warning for joining a short literal and a std::string, as the
// caption below does.
FW_GCC12_BUG105329_BEGIN
void TfrmOptions::FormShow(TObject* Sender) {
  edtPropertyChange(Sender);
  rbnReplaceClick(Sender);
  lblLines->SetCaption("1" + LR->TranslateString(kLinesSuffix));
}
FW_GCC12_BUG105329_END

void TfrmOptions::memValueChange(TObject*) {
  if (!memValue || !lblLines || !LR) return;
  // CaretLine counts from zero: with the caret in the fifth line it gives 4, and the caption
  // starts with "5".
  lblLines->SetCaption(rtl::IntToStr(1 + memValue->CaretLine()) + LR->TranslateString(kLinesSuffix));
}

std::string RuleRefusal(const std::string& title, const std::string& pattern) {
  if (rtl::TrimBlanks(title).find('|') != std::string::npos) return kTitleBarMessage;
  const std::string p = rtl::UpperCase(rtl::TrimBlanks(pattern));
  // An empty pattern passes, since Complete already keeps OK disabled for it. The upper-cased text
  // is tested because that is what StoreRule puts in the rule.
  if (!p.empty() && !IsSafeLinesSection(p)) return kPatternMessage;
  return {};
}

std::vector<int> LinesOfTheRulesOwnKey(const std::string& pattern, bool substrings,
                                       const std::vector<std::string>& lines) {
  // A temporary rule lets RuleMatchesKey decide, so substring matching needs no second version
  // here. Action false marks it as a replace rule.
  TCharacterItem rule;
  rule.PropertyName = rtl::UpperCase(rtl::TrimBlanks(pattern));
  rule.IncludeSubString = substrings;
  rule.Action = false;
  std::vector<int> own;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string key = LineKey(lines[i]);
    // A line without a key cannot repeat the property and is passed over. The indexes come out in
    // ascending order.
    if (!key.empty() && RuleMatchesKey(rule, key)) own.push_back(static_cast<int>(i));
  }
  return own;
}

// For "Font.Name = 'Tahoma'" the "=" is at 10 and the value starts at 12, giving "'Tahoma'". Only
// the first "=" counts, so "A = B = C" gives "B = C". A line without "=" comes back whole, and one
// with nothing but blanks after it gives an empty text.
std::string ValueOfLine(const std::string& line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string::npos) return line;
  const std::size_t value = line.find_first_not_of(" \t", eq + 1);
  return value == std::string::npos ? std::string() : line.substr(value);
}

void TfrmOptions::FormCloseQuery(TObject*, bool& CanClose) {
  // Any result but OK leaves CanClose as it came, so a faulty rule never keeps the user from
  // cancelling.
  if (ModalResult() != mrOk) return;
  const std::string refusal = RuleRefusal(edtTitle->Text(), edtProperty->Text());
  if (!refusal.empty()) {
    CanClose = false;
    LRMessageDlg(LR, refusal, mtError, {mbOK}, 0);
    return;
  }
  // The lines of a delete rule are not checked, although StoreRule keeps them.
  if (!rbnReplace->Checked()) return;
  std::vector<std::string> lines;
  for (int i = 0; i < memValue->Lines()->Count(); ++i) lines.push_back(memValue->Lines()->Strings(i));
  const std::vector<int> own = LinesOfTheRulesOwnKey(edtProperty->Text(), cbxSimple->Checked(), lines);
  if (own.empty()) return;
  // Yes keeps only the values, No the lines as typed, Cancel goes back to them.
  switch (LRMessageDlg(LR, kOwnKeyMessage, mtWarning, {mbYes, mbNo, mbCancel}, 0)) {
    case mrYes:
      // Each line is overwritten in its place and none is removed, so the remaining indexes still
      // fit the memo. A line with no value becomes an empty line.
      for (int i : own) memValue->Lines()->SetStrings(i, ValueOfLine(lines[static_cast<std::size_t>(i)]));
      break;
    case mrNo:
      break;
    // Takes in every answer other than Yes and No, so the dialog stays open unless the user chose
    // one of them.
    default:
      CanClose = false;
      break;
  }
}

void TfrmOptions::ShowRule(const TCharacterItem& rule) {
  edtTitle->SetText(rule.Title);
  edtProperty->SetText(rule.PropertyName);
  cbxSimple->SetChecked(rule.IncludeSubString);
  rbnDelete->SetChecked(rule.Action);
  rbnReplace->SetChecked(!rule.Action);
  // Cleared first, or the rule's lines would be added to those already in the memo.
  memValue->Lines()->Clear();
  for (const std::string& line : rule.Lines) memValue->Lines()->Add(line);
}

void TfrmOptions::StoreRule(TCharacterItem& rule) const {
  rule.Title = rtl::TrimBlanks(edtTitle->Text());
  rule.PropertyName = rtl::UpperCase(rtl::TrimBlanks(edtProperty->Text()));
  rule.IncludeSubString = cbxSimple->Checked();
  // Only the delete button is read; an unchecked one means replace, the reverse of what ShowRule
  // sets.
  rule.Action = rbnDelete->Checked();
  rule.Lines.clear();
  // The lines are stored for a delete rule too, so they are still there if its action is later
  // changed to replace.
  for (int i = 0; i < memValue->Lines()->Count(); ++i) rule.Lines.push_back(memValue->Lines()->Strings(i));
}
