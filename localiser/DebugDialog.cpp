/*
 * Builds the translator's rows at run time and copies typed text back into DialogWords. The caller
 * fills DialogLanguages, MainLanguageName and DialogWords before showing the form, because
 * FormShow creates the rows from them; FormCreate must have made Edits by then. Entering a field
 * moves ActiveEdit and ActiveIndex to its row, and a change stores that row's text unless it is
 * empty. The caller therefore takes the result from DialogWords, not from the fields.
 */
#include "localiser/DebugDialog.h"

#include "platform/components/ClassBuilder.h"
#include "platform/rtl/SysUtils.h"

using components::TComponent;
using components::TObject;

components::TClass TfrmDebugWordLR::StaticClass() {
  static const components::TClassInfo info =
      components::TClassBuilder<TfrmDebugWordLR>("TfrmDebugWordLR", controls::TForm::StaticClass())
          .Field("bbnOk", &TfrmDebugWordLR::bbnOk)
          .Field("bbnCancel", &TfrmDebugWordLR::bbnCancel)
          .Field("bbnIgnoreAll", &TfrmDebugWordLR::bbnIgnoreAll)
          .Field("scrDebug", &TfrmDebugWordLR::scrDebug)
          .Method("FormCreate", &TfrmDebugWordLR::FormCreate)
          .Method("FormResize", &TfrmDebugWordLR::FormResize)
          .Method("FormShow", &TfrmDebugWordLR::FormShow)
          .Method("edt1Enter", &TfrmDebugWordLR::edt1Enter)
          .Method("edt1Change", &TfrmDebugWordLR::edt1Change)
          .Build();
  return &info;
}

TfrmDebugWordLR::TfrmDebugWordLR(TComponent* AOwner) : controls::TForm(nullptr) {
  InitForm();
  // A word confirmed with a gap left asks again from inside the dialog still shown, so two
  // may exist at once: a later one takes a numbered name instead of clashing.
  if (AOwner) {
    std::string name = Name();
    // Name() stays the same during the loop, so suffixes do not pile up: with the plain name and
    // "_1" taken, the result ends in "_2". The base got no owner, so the form joins AOwner only
    // once its name is free.
    for (int i = 1; AOwner->FindComponent(name); ++i) name = Name() + "_" + rtl::IntToStr(i);
    SetName(name);
    AOwner->InsertComponent(this);
  }
}

void TfrmDebugWordLR::FormCreate(TObject*) {
  Edits = std::make_unique<rtl::TStringList>();
}

void TfrmDebugWordLR::FormShow(TObject*) {
  const int count = DialogLanguages ? DialogLanguages->Count() : 0;
  for (int i = 0; i < count; ++i) {
    const std::string n = rtl::IntToStr(i);
    auto* panel = new controls::TPanel(this);
    panel->SetName("pnl" + n);
    panel->SetParent(scrDebug);
    panel->SetBevelOuter(controls::bvNone);
    panel->SetBevelInner(controls::bvNone);
    panel->SetCaption("");
    panel->SetTabOrder(i);
    // Rows are 40 high, so row 2 starts at 80. AskWord sizes the form for at most eight of them (8
    // * 40 + 8 = 328, plus the button height); further rows lie below the visible part of the
    // scroll box.
    panel->SetBounds(2, 40 * i, ClientWidth() - 4, 40);
    panel->SetColor(controls::clBtnFace);
    panel->SetVisible(true);

    auto* label = new controls::TLabel(this);
    label->SetName("lbl" + n);
    label->SetParent(panel);
    label->SetLeft(4);
    label->SetTop(4);
    const bool key = !MainLanguageName.empty() && DialogLanguages->Language(i)->Name == MainLanguageName;
    label->SetCaption(DialogLanguages->Language(i)->Caption +
                      (key ? " (main language: the entry's key)" : ""));

    auto* edit = new controls::TEdit(this);
    edit->SetName("edt" + n);
    edit->SetParent(panel);
    edit->SetBounds(2, label->Top() + label->Height() + 2, panel->Width() - 4, edit->Height());
    edit->SetText(DialogWords.Strings(i));
    if (key) {
      edit->SetReadOnly(true);
      edit->SetTabStop(false);
      edit->SetColor(controls::clBtnFace);
    }
    // Attached after SetText, so that filling the row does not run edt1Change.
    edit->OnEnter = [this](TObject* sender) { edt1Enter(sender); };
    edit->OnChange = [this](TObject* sender) { edt1Change(sender); };
    Edits->AddObject(n, edit);
  }
  // The first row to translate: the first one that is not the key's.
  ActiveEdit = nullptr;
  ActiveIndex = 0;
  for (int row = 0; row < Edits->Count(); ++row) {
    auto* edit = dynamic_cast<controls::TEdit*>(Edits->Objects(row));
    if (!edit || edit->ReadOnly()) continue;
    ActiveEdit = edit;
    ActiveIndex = row;
    break;
  }
  // With no editable row the first one is taken, and ActiveIndex is still 0 to match it.
  if (!ActiveEdit && Edits->Count() > 0) ActiveEdit = dynamic_cast<controls::TEdit*>(Edits->Objects(0));
  if (ActiveEdit) SetActiveControl(ActiveEdit);
  edt1Change(this);
}

void TfrmDebugWordLR::edt1Enter(TObject* Sender) {
  auto* edit = dynamic_cast<controls::TEdit*>(Sender);
  if (!edit) return;
  int row = Edits->IndexOfObject(edit);
  if (row == -1) return;
  ActiveEdit = edit;
  ActiveIndex = rtl::StrToInt(Edits->Strings(row));
}

// OK is enabled only by a change that stored something: a non-empty text that differs from the one
// held for the row. Emptying a field stores nothing and disables OK.
void TfrmDebugWordLR::edt1Change(TObject*) {
  bool stored = false;
  if (ActiveEdit && ActiveIndex >= 0 && ActiveIndex < DialogWords.Count()) {
    const std::string text = ActiveEdit->Text();
    if (text != DialogWords.Strings(ActiveIndex) && !text.empty()) {
      DialogWords.SetStrings(ActiveIndex, text);
      stored = true;
    }
  }
  bbnOk->SetEnabled(stored);
}

void TfrmDebugWordLR::FormResize(TObject*) {
  const int top = ClientHeight() - bbnOk->Height() - 4;
  bbnOk->SetTop(top);
  bbnCancel->SetTop(top);
  bbnIgnoreAll->SetTop(top);
  scrDebug->SetBounds(0, 0, ClientWidth(), bbnCancel->Top() - 4);
  // Centres three buttons of bbnOk's width with two gaps of 4: at client width 610 and button
  // width 75, (610 - 225 - 8) / 2 puts the first at 188.
  bbnOk->SetLeft((ClientWidth() - 3 * bbnOk->Width() - 8) / 2);
  bbnCancel->SetLeft(bbnOk->Left() + bbnOk->Width() + 4);
  bbnIgnoreAll->SetLeft(bbnCancel->Left() + bbnCancel->Width() + 4);
}
