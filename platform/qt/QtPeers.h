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

// The system's file dialog for an open or save dialog component.
bool ChooseFileForDialog(controls::TOpenDialog& dialog, bool save, QWidget* owner);

}  // namespace qtbackend
