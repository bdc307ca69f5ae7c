#pragma once
// The program's pictures (the bytes of a .bmp or .ico file) as the system's bitmaps and
// icons, and the system's standard icons as .ico files.

#include <string>

#include "platform/win32/Win32Peer.h"

namespace win32backend {

// A device-dependent bitmap of a .bmp file's bytes; nullptr when they are not one. The
// caller owns it.
HBITMAP BitmapFromBmp(const std::string& bytes, int* width = nullptr, int* height = nullptr);
// Draws a .bmp file's bytes into the rectangle; false when they are not a bitmap.
bool DrawBmp(HDC dc, const std::string& bytes, const RECT& into);
// The icon of a .ico file's bytes (its first image); nullptr when they are not one. The
// caller owns it.
HICON IconFromIco(const std::string& bytes, int* width = nullptr, int* height = nullptr);
// A .ico file of one 32-bit image of the icon; empty when the system gives no bitmaps.
std::string IcoFromIcon(HICON icon);
// A brush of a control's colour, cached for the program's run (never freed by the caller).
HBRUSH BrushOf(controls::TColor color);

}  // namespace win32backend
