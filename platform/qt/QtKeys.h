#pragma once
// Qt's key numbers turned into the virtual key codes that the windows' key handlers test
// (Return 13, Insert 45, Delete 46, ...), and the modifier keys into a small bit set.

#include <Qt>

namespace qtbackend {

// 0 for a key that has no virtual key code.
int VirtualKeyFromQt(int qtKey);

enum KeyModifierBits { kmShift = 1, kmAlt = 2, kmCtrl = 4 };
int ModifierBitsFromQt(Qt::KeyboardModifiers modifiers);

}  // namespace qtbackend
