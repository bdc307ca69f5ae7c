#pragma once
// Fonts of the form files mapped to the fonts this system has, and text measured in them.
//
// A designed height below zero is the character height in pixels (the usual case, -11);
// above zero it is the cell height, and the largest pixel size whose line fits is used. A face
// this system lacks ("MS Sans Serif" on Linux) becomes the system's sans-serif, or its condensed
// cut when the system has one and it fits at a larger size. Those faces run wider than the
// designed one, so the pixel size is reduced (one pixel at a time, at most to 80 %) until the
// main window's longest label, "Directory for convert files form:", is no wider than the
// designed face set it: 143 pixels at height 11, in proportion for other heights. That keeps
// every caption inside the bounds its window was designed with.
//
// So the auto-sized "lblDir" of the main window is as wide as that label comes out in the face
// chosen, never wider than 143. Widths of its caption in common faces (unkerned, 8 to 12 px):
//   DejaVu Sans              126 142 158 174 190   (alone: 9 px, 142)
//   DejaVu Sans Condensed    114 128 142 156 170   (chosen where it exists: 10 px, 142)
//   Liberation Sans, Arimo   109 122 136 150 163   (10 px, 136)
//   FreeSans                 105 119 132 145 158   (10 px, 132)
// Other font versions, hinting and plug-ins give other figures (full hinting: DejaVu Sans
// Condensed at 10 px is 150 wide, so 9 px is chosen); the width follows, the rule stays.

#include <QFont>
#include <QSize>
#include <string>

namespace qtbackend {

struct FontSpec {
  std::string name = "MS Sans Serif";
  int height = -11;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

QFont MapFont(const FontSpec& desc);

// Width and height of one line of text, as drawn.
QSize TextExtent(const QFont& font, const QString& text);
// Extent of text broken between words at maxWidth, tabs expanded; a word longer than the
// width widens the result.
QSize WrappedTextExtent(const QFont& font, const QString& text, int maxWidth);
// Average width of the 52 letters A-Z a-z (integer division) and the line height.
QSize AverageCharSize(const QFont& font);

}  // namespace qtbackend
