#!/usr/bin/env bash
# The program as a user meets it, on a virtual X display: Add..., a title, a property and
# two replacement lines typed key by key with a pause between keys, OK; then a second rule
# by the keyboard alone (Tab, space, an arrow to "Replace to:", Tab into the lines and out,
# space on OK); then File > Exit. The settings file written on the way out must hold
# exactly those rules.
# Usage: TypeARuleUnderX.sh <formwright executable>
# Exits 77 (skipped) when Xvfb or xdotool is not installed.
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/xsession.sh"
xs_need Xvfb xdotool

# A scratch installation: the program and its settings side by side, nothing of the user's.
scratch=$(mktemp -d /tmp/formwright-e2e.XXXXXX)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cp "$program" "$scratch/formwright"
mkdir -p "$scratch/config" "$scratch/forms"
export XDG_CONFIG_HOME="$scratch/config"
export QT_QPA_PLATFORM=xcb

xs_start_x 1024x768 "$scratch/xvfb.log"
(cd "$scratch/forms" && exec "$scratch/formwright") >"$scratch/app.log" 2>&1 &
app_pid=$!
xs_log=$scratch/app.log

click() { # window, x, y (inside the window)
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
  sleep 0.2
}
type_slowly() { # text: one key at a time, with a pause between keys
  xdotool type --delay 80 "$1"
  sleep 0.2
}

main=$(xs_wait_window Formwright)
xdotool windowfocus --sync "$main"
sleep 0.3
# The designed places of the rule editor's controls (its client area starts at 0,0).
xdotool key alt+a                               # Add...
editor=$(xs_wait_window "Add new item")
xdotool windowfocus --sync "$editor"
click "$editor" 150 30                          # the title field
type_slowly "Replace charset"
click "$editor" 150 71                          # the property field
type_slowly "Font.Charset"
click "$editor" 20 151                          # Replace to:
click "$editor" 150 220                         # the replacement lines
type_slowly "RUSSIAN_CHARSET"
xdotool key Return
type_slowly "Font.Size = 10"
click "$editor" 177 294                         # OK
xs_wait_gone "Add new item"

# The second rule by the keyboard alone.
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key alt+a
editor=$(xs_wait_window "Add new item")
xdotool windowfocus --sync "$editor"
sleep 0.3
key() { xdotool key "$1"; sleep 0.15; }
type_slowly "Tahoma"
key Tab
type_slowly "Font.Name"
key Tab                                         # Include substrings
key space                                       # off
key Tab                                         # Delete
key Down                                        # Replace to:
key Tab                                         # the replacement lines
type_slowly "'Tahoma'"
key Tab                                         # OK
key space
xs_wait_gone "Add new item"

# File > Exit (the last item of the File menu).
xdotool windowfocus --sync "$main"
xdotool key alt+f
sleep 0.3
xdotool key x
xs_wait_end "$app_pid" || { echo "the program did not end"; exit 1; }
wait "$app_pid" || { echo "the program failed"; cat "$scratch/app.log"; exit 1; }
app_pid=

config="$scratch/Convert.cfg"
[ -f "$config" ] || { echo "no Convert.cfg written"; ls -la "$scratch"; exit 1; }
fail=0
expect() { xs_expect "$config" "$@"; }
expect Options "0=Delete property Flat|FLAT =
1=Delete property CharSet|CHARSET =
2=Delete property HotTrack|HOTTRACK =
3=Delete property OldCreateOrder|OLDCREATEORDER =
4=Replace charset|FONT.CHARSET
5=Tahoma|FONT.NAME"
expect Checked "0=1
1=1
2=1
3=1
4=1
5=1"
expect IncludeSubString "0=1
1=1
2=1
3=1
4=1
5=0"
expect Action "0=1
1=1
2=1
3=1
4=0
5=0"
expect FONT.CHARSET "0=RUSSIAN_CHARSET
1=Font.Size = 10"
expect FONT.NAME "0='Tahoma'"
[ "$fail" -eq 0 ] || { echo "--- Convert.cfg"; cat "$config"; exit 1; }
echo "Convert.cfg holds the typed rules"
