/*
 * Starts the program's units from one table, runs the main window and takes everything down again.
 * ConverterMain drives it: units up, window created, message loop, then forms freed and units
 * stopped in reverse. The same shutdown follows an exception caught from the window.
 */
#include "app/Convert.h"

#include "app/Main.h"
#include "convert/CharLo.h"
#include "localiser/LRmainRegistry.h"
#include "localiser/LRmsg.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Program.h"

namespace app {
void RegisterAppForms();
void RegisterDialogForms();
}  // namespace app

namespace {

void RegisterForms() {
  app::RegisterAppForms();
  app::RegisterDialogForms();
}

constexpr TUnitStep kUnits[] = {
    {"Controls", controls::InitControls, controls::DoneControls},
    {"LRmsg", LRmsg::StartMessageDialogUnit, LRmsg::ExitMessageDialogUnit},
    {"LRmain", StartLocalisationUnit, ExitLocalisationUnit},
    {"CharLo", InitCharLo, FinalizeCharLo},
    {"Forms", RegisterForms, nullptr},
};

void FreeApplicationForms() {
  if (!controls::Application) return;
  // The count is read anew each turn, because the loop relies on a freed component leaving the
  // application's list.
  while (controls::Application->ComponentCount() > 0)
    components::Free(controls::Application->Components(controls::Application->ComponentCount() - 1));
  frmConverter = nullptr;
}

}  // namespace

std::span<const TUnitStep> ConverterUnits() {
  return kUnits;
}

void StartUnits(std::span<const TUnitStep> units) {
  size_t started = 0;
  try {
    // The index rises after Start returns, so a unit that throws is not stopped itself: if
    // units[2] fails, units 1 and 0 are stopped.
    for (; started < units.size(); ++started) units[started].Start();
  } catch (...) {
    StopUnits(units.first(started));
    throw;
  }
}

void StopUnits(std::span<const TUnitStep> units) {
  for (size_t i = units.size(); i-- > 0;)
    if (units[i].Stop) units[i].Stop();
}

void StartConverterUnits() {
  StartUnits(ConverterUnits());
}

void StopConverterUnits() {
  FreeApplicationForms();
  StopUnits(ConverterUnits());
}

int ConverterMain(int argc, char** argv) {
  // The window program's arguments are the localisation engine's debug switches.
  rtl::SetProgramArguments(argc, argv);
  // Stays outside the try: a failed start has already stopped its units and its error goes to the
  // caller, while the handler below needs the application object.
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
