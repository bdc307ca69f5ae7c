#!/usr/bin/env bash
# The program at QT_SCALE_FACTOR=2 on a small virtual X screen: its designed place would put
# the main window past the screen's right edge; it must open whole on the screen.
# Usage: SmallScreenUnderX.sh <formwright executable>
# Exits 77 (skipped) when Xvfb or xdotool is not installed.
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/xsession.sh"
xs_need Xvfb xdotool

scratch=$(mktemp -d /tmp/formwright-small.XXXXXX)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cp "$program" "$scratch/formwright"
mkdir -p "$scratch/config"
export XDG_CONFIG_HOME="$scratch/config"
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2

screen_w=800 screen_h=600
xs_start_x "${screen_w}x${screen_h}" "$scratch/xvfb.log"

(cd "$scratch" && exec "$scratch/formwright") >"$scratch/app.log" 2>&1 &
app_pid=$!

xs_log=$scratch/app.log
main=$(xs_wait_window Formwright)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
echo "main window at $X,$Y, $WIDTH x $HEIGHT on a ${screen_w}x${screen_h} screen"
# At twice the scale the designed place (372, 28) would start at x = 744, past most of the screen.
[ "$WIDTH" -gt 600 ] || { echo "the window is not scaled"; exit 1; }
if [ "$X" -lt 0 ] || [ "$Y" -lt 0 ] || [ $((X + WIDTH)) -gt "$screen_w" ] || [ $((Y + HEIGHT)) -gt "$screen_h" ]; then
  echo "the window does not lie on the screen"
  exit 1
fi
echo "the window lies on the screen"
