/*
 * Resolves a control colour to a QColor in a single call, with no state of its own. A top byte of
 * 0x80 selects a palette role by the low byte; other values are special constants or plain
 * blue-green-red numbers.
 */
#include "platform/qt/QtColors.h"

#include <QApplication>
#include <QPalette>

namespace qtbackend {

QColor ColorFromTColor(controls::TColor color) {
  const auto bits = static_cast<uint32_t>(color);
  if ((bits & 0xFF000000u) == 0x80000000u) {
    // The palette is fetched at each call, so a changed palette shows up in the next colour asked
    // for, not in those already returned.
    const QPalette palette = QApplication::palette();
    switch (bits & 0xFFu) {
      case 5:
        return palette.color(QPalette::Base);  // clWindow
      case 8:
        return palette.color(QPalette::Text);  // clWindowText
      case 13:
        return palette.color(QPalette::Highlight);  // clHighlight
      case 14:
        return palette.color(QPalette::HighlightedText);  // clHighlightText
      case 16:
        return palette.color(QPalette::Dark);  // clBtnShadow
      case 17:
        return palette.color(QPalette::Disabled, QPalette::Text);  // clGrayText
      case 18:
        return palette.color(QPalette::ButtonText);  // clBtnText
      case 20:
        return palette.color(QPalette::Light);  // clBtnHighlight
      case 23:
        return palette.color(QPalette::ToolTipText);  // clInfoText
      case 24:
        return palette.color(QPalette::ToolTipBase);  // clInfoBk
      case 7:
        return palette.color(QPalette::WindowText);  // clMenuText
      default:
        return palette.color(QPalette::Window);  // clBtnFace and the rest
    }
  }
  if (color == controls::clNone || color == controls::clDefault)
    return QApplication::palette().color(QPalette::Window);
  // Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0.
  return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                static_cast<int>((bits >> 16) & 0xFF));
}

}  // namespace qtbackend
