#!/usr/bin/env bash
# Runs a command (a test program under Wine) on a virtual X display of its own with a window
# manager where one is installed, in a Wine prefix of its own: Wine makes no window without
# a display, and shows and hides windows at once only where a window manager answers.
# Usage: WithDisplay.sh <command that runs a Windows program: the Wine loader, or the build's
#        emulator> <program.exe>
# FORMWRIGHT_WINE_DPI=<dots per inch> sets the display's density in the prefix first.
# Exits 77 (skipped) when Xvfb or Wine is missing.
set -euo pipefail
wine=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  [ -n "$candidate" ] && [ -x "$candidate" ] && { wine=$candidate; break; }
done
[ -n "$wine" ] || { echo "no wine: skipped"; exit 77; }
command -v Xvfb >/dev/null || { echo "no Xvfb: skipped"; exit 77; }
scratch=$(mktemp -d /tmp/formwright-display.XXXXXX)
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
cleanup() {
  WINEPREFIX="$scratch/prefix" "$wineserver" -k 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
x_pid=$!
read -r -t 20 number <&3 || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
# A prefix of this run's own, also through the build's emulator (scripts/wine-run.sh), so a
# density set here reaches no other test.
export DISPLAY=":$number" WINEPREFIX="$scratch/prefix" FORMWRIGHT_WINEPREFIX="$scratch/prefix" WINEDEBUG=-all \
  WINEDLLOVERRIDES="mscoree,mshtml="
if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm_pid=$!; fi
if [ -n "${FORMWRIGHT_WINE_DPI:-}" ]; then
  # Through the same command that runs the program, which may make the prefix its own way.
  runner=("${@:1:$#-1}")
  "${runner[@]}" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$FORMWRIGHT_WINE_DPI" /f >/dev/null 2>&1
fi
"$@"
