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

// MinGW-w64's g++ 12 with winpthreads, linked statically: a thread_local object whose
// destructor frees memory corrupts the heap when its thread ends (the emulated TLS block is
// released before the object's destructor runs, which then frees through a stale
// pointer). There such an object is made once per thread and never destroyed: a reference
// to a heap object, which needs no destructor.
#if defined(__MINGW32__)
#define FW_THREAD_LOCAL_OBJECT(Type, name) thread_local Type& name = *new Type
#else
#define FW_THREAD_LOCAL_OBJECT(Type, name) thread_local Type name
#endif
