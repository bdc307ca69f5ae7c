#pragma once
// What the windowless dictionary gets from the window layer: its storage errors shown
// through the application object, and column pictures turned into image controls for a
// window that shows a flag (and back).

#include "localiser/LanguagePicture.h"

namespace controls {
class TImage;
}

// Installs the reporter that shows dictionary storage errors through controls::Application
// (standard error box or error message box with OK); without an Application they go to
// standard error. Done at the localisation unit's start; removed at its exit.
void InstallWindowErrorReporter();
void RemoveWindowErrorReporter();

// The image shows the picture: its bounds, transparency and graphic.
void ShowLanguagePicture(const TLanguagePicture& Picture, controls::TImage& Image);
// The picture of what the image shows (a graphic of another kind becomes no graphic).
TLanguagePicture PictureOfImage(const controls::TImage& Image);
