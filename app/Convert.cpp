#include "app/Convert.h"

#include "app/CharLo.h"
#include "app/Main.h"
#include "localiser/LRmainRegistry.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Program.h"

namespace app {
void RegisterAppForms();
}

void StartConverterUnits() {
  StartLocalisationUnit();
  InitCharLo();
  controls::InitControls();
  app::RegisterAppForms();
}

void StopConverterUnits() {
  // The application frees its forms first, so the window is gone before the rule list.
  controls::DoneControls();
  frmConverter = nullptr;
  FinalizeCharLo();
  ExitLocalisationUnit();
}

int ConverterMain(int argc, char** argv) {
  // The window program's arguments are the localisation engine's debug switches.
  rtl::SetProgramArguments(argc, argv);
  StartConverterUnits();
  int code = 0;
  try {
    controls::Application->SetTitle("Formwright");
    frmConverter = controls::Application->CreateForm<TfrmConverter>();
    controls::Application->Run();
  } catch (const std::exception& e) {
    controls::Application->ShowException(e);
    code = 1;
  }
  StopConverterUnits();
  return code;
}
