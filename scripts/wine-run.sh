#!/usr/bin/env bash
# Runs a Windows program under Wine: the CMake emulator of the Windows build (test programs,
# build-time tools) and of the Windows shell tests.
#
# The prefix is FORMWRIGHT_WINEPREFIX, else wine-prefix in the build folder of the caller
# (FORMWRIGHT_WINE_BUILD), else one under the temporary folder, never the user's own
# WINEPREFIX; it is made on first use (one maker at a time; the others wait) and shared by
# the programs of one run. `wine-run.sh --stop` ends the prefix's server.
set -euo pipefail
loader="${FORMWRIGHT_WINE:-}"
if [ -z "$loader" ]; then
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { loader="$candidate"; break; }
  done
fi
[ -n "$loader" ] || { echo "wine-run.sh: no Wine loader (install wine64)" >&2; exit 127; }
server="$(dirname "$loader")/wineserver"
[ -x "$server" ] || server="$(command -v wineserver || echo wineserver)"

prefix="${FORMWRIGHT_WINEPREFIX:-}"
if [ -z "$prefix" ]; then
  if [ -n "${FORMWRIGHT_WINE_BUILD:-}" ]; then
    prefix="$FORMWRIGHT_WINE_BUILD/wine-prefix"
  else
    prefix="${TMPDIR:-/tmp}/formwright-wine-$(id -u)"
  fi
fi
export WINEPREFIX="$prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# No window of Wine's own (the desktop program's tests bring their X server).
[ -n "${DISPLAY:-}" ] || export DISPLAY=

if [ "${1:-}" = "--stop" ]; then
  [ -d "$prefix" ] && "$server" -k 2>/dev/null || true
  exit 0
fi

if [ ! -f "$prefix/.formwright-ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/.formwright-ready" ]; then
    # A prefix is never removed here (it may be someone's own): one that exists is taken as
    # it is, a missing one is made.
    if [ ! -f "$prefix/system.reg" ]; then
      "$loader" wineboot -i >/dev/null 2>&1 || true
      "$server" -w 2>/dev/null || true
    fi
    touch "$prefix/.formwright-ready"
  fi
  flock -u 9
  exec 9>&-
fi
exec "$loader" "$@"
