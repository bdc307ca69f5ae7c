/*
 * Translates a Qt key number in three steps: letters and digits pass through unchanged, F1 to F24
 * are computed, and the rest are looked up in a table. Modifiers are translated by a separate
 * function, so a key code carries no trace of them.
 */
#include "platform/qt/QtKeys.h"

namespace qtbackend {

namespace {

struct KeyPair {
  int qt;
  int vk;
};

// Several Qt keys may share one code. Qt reports Shift+Tab as Key_Backtab, which gives 9 like Tab;
// the shift bit tells the two apart.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},      {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},         {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},       {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},      {Qt::Key_Help, 47},
    {Qt::Key_Menu, 93},     {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
};

}  // namespace

int VirtualKeyFromQt(int qtKey) {
  // Letters and digits carry the same numbers in both schemes.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) return qtKey;
  // Both schemes number the function keys in sequence: F5 gives 112 + 4 = 116, and F24 gives 135.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  for (const KeyPair& k : kKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

int ModifierBitsFromQt(Qt::KeyboardModifiers modifiers) {
  int bits = 0;
  if (modifiers & Qt::ShiftModifier) bits |= kmShift;
  if (modifiers & Qt::AltModifier) bits |= kmAlt;
  if (modifiers & Qt::ControlModifier) bits |= kmCtrl;
  return bits;
}

}  // namespace qtbackend
