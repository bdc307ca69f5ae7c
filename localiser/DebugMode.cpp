// Debug mode of the localiser: texts of listed components that the dictionary lacks are
// logged once per run (the log reads as a text exchange file, so it merges back into a
// dictionary), and in dialog mode the translator fills the gap at once.
//
// A report: one line per column, Tag + ">" + text with its line breaks as the marker;
// then the origin lines "-ParentObject:>", "-ClassObject:>", "-PropertyName:>",
// "-ObjectName:>", "-Items:>"; then an empty line.

#include <memory>

#include "localiser/DebugDialog.h"
#include "localiser/DebugLog.h"
#include "localiser/Dictionary.h"
#include "localiser/Localiser.h"
#include "localiser/WordText.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Program.h"
#include "platform/rtl/SysUtils.h"

using components::TComponent;

namespace {

// Lower case of the letters A to Z only.
std::string LowerAZ(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::vector<std::string> TLingora::ReportOrigin(TComponent* Owner, TComponent* Component,
                                                const std::string& PropName, int ItemIndex) const {
  return {"-ParentObject:>" + (Owner ? Owner->Name() : std::string("Unknown")),
          "-ClassObject:>" + (Component ? Component->ClassName() : std::string("Nil")),
          "-PropertyName:>" + (PropName.empty() ? std::string("Unknown") : PropName),
          "-ObjectName:>" + (Component ? Component->Name() : std::string("Nil")),
          "-Items:>" + (ItemIndex == -1 ? std::string("Unknown") : rtl::IntToStr(ItemIndex))};
}

TLanguageItem* TLingora::ReportWord(TComponent* Owner, TComponent* Component, const std::string& Value,
                                    const std::string& PropName, int ItemIndex, TLanguageItem* Item,
                                    TLanguageList* Langs) {
  TLanguageItem* result = nullptr;
  if (!Langs) return result;
  // The text of Item in column l, or fallback when it has none there.
  auto textIn = [Item](TLanguage& l, const std::string& fallback) {
    if (!Item || Item->PositionIn(l) == -1) return fallback;
    std::string t;
    Item->GetText(l, t);
    return t;
  };

  if (DebugLog && !Value.empty() && !AlreadyLogged(FMainLanguage->Tag + ">" + EncodeLineBreaks(Value))) {
    std::vector<std::string> lines;
    for (int i = 0; i < Langs->Count(); ++i) {
      TLanguage* l = Langs->Language(i);
      lines.push_back(l->Tag + ">" + EncodeLineBreaks(textIn(*l, Value)));
    }
    for (std::string& line : ReportOrigin(Owner, Component, PropName, ItemIndex))
      lines.push_back(std::move(line));
    lines.emplace_back();
    WriteDebugLog(lines);
  }

  // This test looks for a line no report writes (tag and value without ">"), so the dialog
  // comes every time the gap is met.
  if (DebugDialog && !Value.empty() && !AlreadyLogged(FMainLanguage->Tag + Value)) {
    TLanguageWord words;
    words.Reset(Langs->Count());
    for (int i = 0; i < Langs->Count(); ++i)
      words.SetStrings(i, Item ? textIn(*Langs->Language(i), "") : Value);
    if (TLanguageItem* asked = AskWord(Owner, Component, words, PropName, ItemIndex, Langs)) result = asked;
  }
  return result;
}

TLanguageItem* TLingora::AskWord(TComponent* Owner, TComponent* Component, const TLanguageWord& Words,
                                 const std::string& PropName, int ItemIndex, TLanguageList* Langs) {
  TLanguageItem* result = nullptr;
  const int columns = Langs ? Langs->Count() : 0;
  auto dialog = std::make_unique<TfrmDebugWordLR>(controls::Application);
  dialog->SetCaption("Debug:" + (Component ? Component->ClassName() : std::string()) + "(" +
                     (Component ? Component->Name() : std::string()) + ")" + "." + PropName);
  dialog->SetClientWidth(610);
  dialog->SetClientHeight((columns >= 8 ? 328 : columns * 40 + 8) + dialog->bbnOk->Height());
  dialog->DialogWords.Reset(columns);
  for (int i = 0; i < columns && i < Words.Count(); ++i) dialog->DialogWords.SetStrings(i, Words.Strings(i));
  dialog->DialogLanguages = Langs;
  dialog->MainLanguageName = FMainLanguage->Name;

  const int answer = dialog->ShowModal();
  if (answer == controls::mrOk) {
    if (TItemSession* own = OwnDictionary()) {
      // The rows follow the columns shown, which with AllFind may be another dictionary's
      // in another order: each goes into the own column of its name.
      TLanguageList* ownLangs = own->GetLanguages();
      TLanguageWord mapped;
      if (Langs != ownLangs) {
        mapped.Reset(ownLangs->Count());
        for (int c = 0; c < ownLangs->Count(); ++c)
          if (int i = Langs->IndexOf(ownLangs->Language(c)->Name); i != -1 && i < columns)
            mapped.SetStrings(c, dialog->DialogWords.Strings(i));
      }
      own->AddEntry(Langs == ownLangs ? dialog->DialogWords : mapped);  // in memory only
      for (int i = 0; i < columns; ++i) {
        if (Langs->Language(i)->Name == FMainLanguage->Name) {
          result = FindItem(Owner, Component, FFileName, dialog->DialogWords.Strings(i), "", -1);
          break;
        }
      }
    }
  }

  // Every answer is logged, also when the log mode is off.
  std::vector<std::string> lines;
  for (int i = 0; i < columns; ++i)
    lines.push_back(Langs->Language(i)->Tag + ">" + EncodeLineBreaks(dialog->DialogWords.Strings(i)));
  for (std::string& line : ReportOrigin(Owner, Component, PropName, ItemIndex))
    lines.push_back(std::move(line));
  lines.emplace_back();
  WriteDebugLog(lines);

  if (answer == controls::mrAll) {
    // This window's dialogs end here, and no localiser created from now on opens one.
    DebugDialog = false;
    for (int i = 1; i <= rtl::ParamCount(); ++i)
      if (rtl::UpperCase(rtl::ParamStr(i)) == DebugDialogSwitch)
        DebugDialogSwitch = LowerAZ(DebugDialogSwitch);
  }
  return result;
}
