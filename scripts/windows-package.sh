#!/usr/bin/env bash
# The Windows installer and the portable zip from a Windows build folder:
#   scripts/windows-package.sh [build-windows]
# gives <build>/package/formwright-<version>-setup.exe and formwright-<version>-windows-x64.zip
# (the programs, Convert.lgf and the README in one folder, run from wherever it is unpacked).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build-windows}" && pwd)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "No project version in $build/CMakeCache.txt" >&2; exit 1; }
out="$build/package"
stage="$out/formwright-$version"
rm -rf "$out"
mkdir -p "$stage"
cp "$build/cli/formwright-cli.exe" "$build/cli/formwright-cli-dict.exe" "$build/app/Convert.lgf" "$stage/"
[ -f "$build/app/formwright.exe" ] && cp "$build/app/formwright.exe" "$stage/"
cp "$root/README.md" "$stage/README.md"
# The debugging information stays in the build folder's programs.
x86_64-w64-mingw32-strip "$stage"/*.exe
# Nothing but our programs: no DLL of the compiler's runtime may be needed beside them.
for exe in "$stage"/*.exe; do
  if x86_64-w64-mingw32-objdump -p "$exe" | grep -iE "DLL Name: (libgcc|libstdc|libwinpthread|libzip|libxlsx|libgettext|zlib)"; then
    echo "$exe needs a DLL that is not the system's" >&2
    exit 1
  fi
done
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out/formwright-$version-setup.exe" \
  "$root/packaging/windows/formwright.nsi"
(cd "$out" && zip -qr "formwright-$version-windows-x64.zip" "formwright-$version")
echo "$out/formwright-$version-setup.exe"
echo "$out/formwright-$version-windows-x64.zip"
