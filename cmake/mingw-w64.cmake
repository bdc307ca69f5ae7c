# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
#
#   scripts/build-windows.sh            # the whole build: libraries, programs, tests
# or by hand, once scripts/windows-deps.sh has filled build-windows/deps:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DCMAKE_BUILD_TYPE=RelWithDebInfo
#   cmake --build build-windows
#
# The -posix compilers give std::thread and std::mutex. Every program links libgcc,
# libstdc++ and winpthread statically, so each .exe runs from a bare folder.
# FORMWRIGHT_WINDOWS_DEPS names the prefix of the cross-built libraries (default
# <build folder>/deps); Wine runs the test programs (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FORMWRIGHT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FORMWRIGHT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FORMWRIGHT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FORMWRIGHT_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${FORMWRIGHT_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${FORMWRIGHT_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT FORMWRIGHT_WINDOWS_DEPS)
  if(DEFINED ENV{FORMWRIGHT_WINDOWS_DEPS})
    set(FORMWRIGHT_WINDOWS_DEPS $ENV{FORMWRIGHT_WINDOWS_DEPS})
  else()
    set(FORMWRIGHT_WINDOWS_DEPS ${CMAKE_BINARY_DIR}/deps)
  endif()
endif()
set(FORMWRIGHT_WINDOWS_DEPS ${FORMWRIGHT_WINDOWS_DEPS} CACHE PATH
  "Prefix of the libraries cross-built by scripts/windows-deps.sh")
# try_compile projects see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FORMWRIGHT_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${FORMWRIGHT_MINGW_TRIPLET} ${FORMWRIGHT_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Header-only libraries (SimpleIni) installed into the prefix.
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${FORMWRIGHT_WINDOWS_DEPS}/include)
# Static libraries only: no DLL of ours or of the compiler beside the programs (the project
# sets CMAKE_FIND_LIBRARY_SUFFIXES to .a again after the platform files, cmake/Formwright.cmake).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# UTF-16 at the system: the wide-character API by default; 64-bit file sizes.
set(CMAKE_CXX_FLAGS_INIT "-DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX -D_FILE_OFFSET_BITS=64")
set(CMAKE_C_FLAGS_INIT "-DUNICODE -D_UNICODE")

# pkg-config looks at the target's libraries only.
set(ENV{PKG_CONFIG_LIBDIR} ${FORMWRIGHT_WINDOWS_DEPS}/lib/pkgconfig:${FORMWRIGHT_WINDOWS_DEPS}/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The test programs and the build's own tools run under Wine, through scripts/wine-run.sh
# (its prefix: FORMWRIGHT_WINEPREFIX, else wine-prefix in the build folder).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  get_filename_component(_fw_source ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env FORMWRIGHT_WINE_BUILD=${CMAKE_BINARY_DIR} ${_fw_source}/scripts/wine-run.sh)
endif()
