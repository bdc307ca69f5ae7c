/*
 * Publishes the file dialogs' properties and passes both the dialogs and the message box to the
 * current backend. Execute hands over the dialog object itself, with a flag that tells opening
 * from saving. MessageDlg works out a title, bundles its arguments and returns the backend's
 * answer, and ShowMessage goes through it.
 */
#include "platform/controls/Dialogs.h"

#include "platform/components/ClassBuilder.h"
#include "platform/controls/Forms.h"

namespace controls {

using components::TClassBuilder;
using components::TClassInfo;

std::span<const std::string_view> EnumIdentifiers(TOpenOption) {
  // An option's value is the index of its name, so the order must match TOpenOption. The array is
  // static because the returned span only points at it.
  static constexpr std::string_view names[] = {
      "ofReadOnly",         "ofOverwritePrompt",    "ofHideReadOnly",        "ofNoChangeDir",
      "ofShowHelp",         "ofNoValidate",         "ofAllowMultiSelect",    "ofExtensionDifferent",
      "ofPathMustExist",    "ofFileMustExist",      "ofCreatePrompt",        "ofShareAware",
      "ofNoReadOnlyReturn", "ofNoTestFileCreate",   "ofNoNetworkButton",     "ofNoLongNames",
      "ofOldStyleDialog",   "ofNoDereferenceLinks", "ofEnableIncludeNotify", "ofEnableSizing",
      "ofDontAddToRecent",  "ofForceShowHidden"};
  return names;
}

TClass TCommonDialog::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TCommonDialog>("TCommonDialog", TComponent::StaticClass())
          .Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext)
          .Default(0)
          .Build();
  return &info;
}

TClass TOpenDialog::StaticClass() {
  // The defaults given here must agree with the field initialisers in the class: 1 for
  // FilterIndex, and the same two options.
  static const TClassInfo info =
      TClassBuilder<TOpenDialog>("TOpenDialog", TCommonDialog::StaticClass())
          .Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt)
          .Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)
          .Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter)
          .Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex)
          .Default(1)
          .Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir)
          .Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions)
          .Default(TOpenOptions{ofHideReadOnly, ofEnableSizing}.Mask())
          .Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle)
          .Build();
  return &info;
}

bool TOpenDialog::Execute() {
  // TSaveDialog inherits this method and changes only what saving() returns.
  return CurrentBackend().ChooseFile(*this, saving());
}

TClass TSaveDialog::StaticClass() {
  static const TClassInfo info =
      TClassBuilder<TSaveDialog>("TSaveDialog", TOpenDialog::StaticClass()).Build();
  return &info;
}

int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  static constexpr const char* titles[] = {"Warning", "Error", "Information", "Confirm"};
  // mtCustom has no entry in titles, so it is tested before the array is indexed. Application is
  // null before InitControls and after DoneControls; the caption is then empty.
  std::string caption =
      type == mtCustom ? (Application ? Application->Title() : std::string()) : titles[type];
  return CurrentBackend().MessageBox({message, caption, type, buttons, helpContext});
}

void ShowMessage(const std::string& message) {
  MessageDlg(message, mtCustom, {mbOK}, 0);
}

}  // namespace controls
