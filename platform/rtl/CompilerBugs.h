#pragma once
// Silencers for one compiler version's false positives, put around the one function that
// meets them, never switched off for the whole build.
//
// GCC bug 105329: g++ 12 at -O3 reports -Wrestrict in libstdc++'s std::string code (a
// memcpy of 2^63 bytes that "may overlap") for `"text" + std::string(...)` and for the
// assignment of a one-character literal. Nothing overlaps; the string code is inlined into
// a path the optimiser wrongly believes reachable. Fixed in later GCC releases.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#define FW_GCC12_BUG105329_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define FW_GCC12_BUG105329_END _Pragma("GCC diagnostic pop")
#else
#define FW_GCC12_BUG105329_BEGIN
#define FW_GCC12_BUG105329_END
#endif
