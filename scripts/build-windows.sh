#!/usr/bin/env bash
# The Windows build, cross-compiled here: the libraries (scripts/windows-deps.sh, reused when
# built), formwright-cli.exe and formwright-cli-dict.exe (and formwright.exe where the Win32
# backend is in the tree), statically linked.
#
#   scripts/build-windows.sh [--test] [--package] [build folder, default build-windows] [cmake options]
#
# --test     runs the test programs under Wine (CTest), in a Wine prefix of this run's own
#            that is stopped and removed at the end; FORMWRIGHT_LINUX_BUILD (default build)
#            names a Linux build whose formwright-cli the corpus is compared with.
# --package  builds the installer and the portable zip and tests the installer silently.
# JOBS=n sets the parallel jobs (default nproc).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
test=0
package=0
while [ $# -gt 0 ]; do
  case "$1" in
    --test) test=1; shift ;;
    --package) package=1; shift ;;
    *) break ;;
  esac
done
build="${1:-$root/build-windows}"
[ $# -gt 0 ] && shift
mkdir -p "$build"
build="$(cd "$build" && pwd)"
jobs="${JOBS:-$(nproc)}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}" CCACHE_NOHASHDIR=1

JOBS="$jobs" "$root/scripts/windows-deps.sh" "${FORMWRIGHT_WINDOWS_DEPS:-$build/deps}"

run_dir="$(mktemp -d)"
export FORMWRIGHT_WINEPREFIX="$run_dir/prefix"
cleanup() {
  "$root/scripts/wine-run.sh" --stop || true
  rm -rf "$run_dir"
}
trap cleanup EXIT

linux="${FORMWRIGHT_LINUX_BUILD:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFORMWRIGHT_WINDOWS_DEPS="${FORMWRIGHT_WINDOWS_DEPS:-$build/deps}" \
  -DFORMWRIGHT_LINUX_CLI_DIR="$([ -x "$linux/cli/formwright-cli" ] && echo "$linux/cli")" "$@"
cmake --build "$build" -j "$jobs"

if [ "$test" = 1 ]; then
  (cd "$build" && ctest -j "$jobs" --output-on-failure --timeout 600)
fi
if [ "$package" = 1 ]; then
  "$root/scripts/windows-package.sh" "$build"
  version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
  "$root/scripts/windows-installer-test.sh" "$build/package/formwright-$version-setup.exe" "$version"
fi
