#pragma once
// The program: the units' start-up, the main window and its message loop, the units'
// finalisation in the reverse order.
//
// Units, in start-up order (ConverterUnits): the window layer (application object, screen,
// backend), the message dialog's tables, the localisation unit (its globals and the
// default translatable classes), the rule list CharactersList, the windows' embedded
// definitions. Every form the application still owns is freed before the first unit ends,
// so no window outlives the dictionaries or the rules it uses.

#include <span>

struct TUnitStep {
  const char* Name;
  void (*Start)();
  void (*Stop)();  // null: nothing to undo
};

// The program's units in start-up order.
std::span<const TUnitStep> ConverterUnits();
// Starts the units in order; when one fails, those already started are stopped in the
// reverse order and the error goes on to the caller.
void StartUnits(std::span<const TUnitStep> units);
// Stops the units in the reverse order.
void StopUnits(std::span<const TUnitStep> units);

void StartConverterUnits();
// Frees the application's forms, then stops the units in the reverse order.
void StopConverterUnits();

// The whole program on the installed backend (the headless one unless another was set):
// start-up, frmConverter created (FormCreate), the message loop (FormShow when shown, until
// the window closes), the window freed, finalisation. Returns the exit code.
int ConverterMain(int argc, char** argv);
