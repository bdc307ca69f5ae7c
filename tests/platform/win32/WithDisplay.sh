#!/usr/bin/env bash
# Runs a command (a test program under Wine) on a virtual X display of its own with a window
# manager where one is installed, in a Wine prefix of its own: Wine makes no window without
# a display, and shows and hides windows at once only where a window manager answers.
# Usage: WithDisplay.sh <command that runs a Windows program: the Wine loader, or the build's
#        emulator> <program.exe>
# FORMWRIGHT_WINE_DPI=<dots per inch> sets the display's density in the prefix first.
# Exits 77 (skipped) when Xvfb or Wine is missing.
set -euo pipefail
source "$(dirname "$0")/../../support/xsession.sh"
xs_find_wine
xs_need Xvfb
scratch=$(mktemp -d /tmp/formwright-display.XXXXXX)
cleanup() {
  WINEPREFIX="$scratch/prefix" "$wineserver" -k 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
xs_start_x 1024x768 "$scratch/xvfb.log"
# A prefix of this run's own, also through the build's emulator (scripts/wine-run.sh), so a
# density set here reaches no other test.
export WINEPREFIX="$scratch/prefix" FORMWRIGHT_WINEPREFIX="$scratch/prefix" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml="
xs_start_wm
if [ -n "${FORMWRIGHT_WINE_DPI:-}" ]; then
  # Through the same command that runs the program, which may make the prefix its own way.
  runner=("${@:1:$#-1}")
  "${runner[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$FORMWRIGHT_WINE_DPI" /f >/dev/null 2>&1
fi
"$@"
