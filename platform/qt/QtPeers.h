#pragma once
// The peers of the individual controls, and the helpers they share.

#include <QWidget>
#include <functional>

#include "platform/controls/Forms.h"

namespace controls {
class TOpenDialog;
}

namespace qtbackend {

class QtBackend;

// Registers the peer of every control class the windows use.
void RegisterStandardPeers(QtBackend& backend);

// Presses the form's default button (cancel: its cancel button) when there is one that is
// showing and enabled; false when there is none.
bool PressFormButton(controls::TCustomForm& form, bool cancel);

// The system's file dialog for an open or save dialog component.
bool ChooseFileForDialog(controls::TOpenDialog& dialog, bool save, QWidget* owner);

}  // namespace qtbackend
