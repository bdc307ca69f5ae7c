#pragma once
// Colours of the form files (0x00BBGGRR, or a system colour) as Qt colours; system colours
// come from the application's palette.

#include <QColor>

#include "platform/controls/Graphics.h"

namespace qtbackend {

QColor ColorFromTColor(controls::TColor color);

}  // namespace qtbackend
