#pragma once
// The program's pictures (the bytes of a .bmp or .ico file) as the system's bitmaps and
// icons, and the system's standard icons as .ico files.

#include <string>
#include <vector>

#include "platform/win32/Win32Peer.h"

namespace win32backend {

// A device-dependent bitmap of a .bmp file's bytes; nullptr when they are not one. The
// caller owns it.
HBITMAP BitmapFromBmp(const std::string& bytes, int* width = nullptr, int* height = nullptr);
// Draws a .bmp file's bytes into the rectangle; false when they are not a bitmap.
bool DrawBmp(HDC dc, const std::string& bytes, const RECT& into);
// The size of a .ico file's first image (its size as designed); false when the bytes are
// not an icon file.
bool IcoSize(const std::string& bytes, int& width, int& height);
// The icon of a .ico file's bytes at a size: of its images the smallest one at least that
// large (else the largest), scaled to the size. A size of 0 takes the first image as it is.
// nullptr when the bytes are not an icon file. The caller owns it.
HICON IconFromIco(const std::string& bytes, int width = 0, int height = 0);
// A .ico file of 32-bit images of the icons, in their order; empty when the system gives
// no bitmaps for the first.
std::string IcoFromIcons(const std::vector<HICON>& icons);
// A brush of a control's colour, cached for the program's run (never freed by the caller).
HBRUSH BrushOf(controls::TColor color);

}  // namespace win32backend
