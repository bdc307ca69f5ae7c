#pragma once
// A header no source gives its name to: it belongs to its folder.
inline constexpr int kSides = 4;
