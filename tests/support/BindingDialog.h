#pragma once
// The small dialog that the binding tests of every controls backend drive: a title field,
// an OK button (the default), a Cancel button (the cancel button) and a check box, at their
// designed places on a fixed frame of 300 x 200; the field's and the box's events are
// written to `log`. Built on whichever backend is installed.

#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

namespace testsupport {

// A control owned by `owner` at its designed place on `parent`.
template <class T>
T* MakeControl(controls::TComponent* owner, controls::TWinControl* parent, const char* name, int l, int t,
               int w, int h) {
  auto* c = new T(owner);
  c->SetName(name);
  c->SetBounds(l, t, w, h);
  c->SetParent(parent);
  return c;
}

struct TBindingDialog {
  controls::TForm* form = nullptr;
  controls::TEdit* edit = nullptr;
  controls::TButton* ok = nullptr;
  controls::TButton* cancel = nullptr;
  controls::TCheckBox* backup = nullptr;
  std::vector<std::string> log;

  void Build() {
    using namespace controls;
    form = new TForm(Application);
    form->SetBorderStyle(bsSingle);
    form->SetBorderIcons({biSystemMenu});
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    form->SetCaption("Item");
    edit = MakeControl<TEdit>(form, form, "edtTitle", 5, 20, 290, 21);
    edit->OnChange = [this](components::TObject*) { log.push_back("change " + edit->Text()); };
    ok = MakeControl<TButton>(form, form, "bbnOk", 140, 170, 75, 25);
    ok->SetCaption("&OK");
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    cancel = MakeControl<TButton>(form, form, "bbnCancel", 220, 170, 75, 25);
    cancel->SetCaption("Cancel");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    backup = MakeControl<TCheckBox>(form, form, "cbxBackup", 5, 48, 260, 17);
    backup->SetCaption("Create backup files");
    backup->OnClick = [this](components::TObject*) {
      log.push_back(backup->Checked() ? "backup on" : "backup off");
    };
  }
};

}  // namespace testsupport
