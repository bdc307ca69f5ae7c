#!/usr/bin/env bash
# The program at QT_SCALE_FACTOR=2 on a small virtual X screen: its designed place would put
# the main window past the screen's right edge; it must open whole on the screen.
# Usage: SmallScreenUnderX.sh <formwright executable>
# Exits 77 (skipped) when Xvfb or xdotool is not installed.
set -euo pipefail
program=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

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
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 "${screen_w}x${screen_h}x24" -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
x_pid=$!
read -r -t 20 number <&3 || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=":$number"

(cd "$scratch" && exec "$scratch/formwright") >"$scratch/app.log" 2>&1 &
app_pid=$!

main=""
for _ in $(seq 100); do
  main=$(xdotool search --onlyvisible --name '^Formwright$' 2>/dev/null | head -1) || true
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || { echo "the main window did not appear"; cat "$scratch/app.log"; exit 1; }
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
