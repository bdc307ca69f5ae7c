#pragma once
// The program: the units' start-up, the main window and its message loop, the units'
// finalisation in the reverse order.

// Start-up before the main window exists: the localisation unit's globals, then the rule
// list. The control layer and the embedded window definitions follow.
void StartConverterUnits();
// The reverse of StartConverterUnits, after the message loop has ended.
void StopConverterUnits();

// The whole program on the installed backend (the headless one unless another was set):
// start-up, frmConverter created (FormCreate), the message loop (FormShow when shown, until
// the window closes), finalisation. Returns the exit code.
int ConverterMain(int argc, char** argv);
