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
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done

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
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb

# Xvfb picks a free display number and writes it to the pipe.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
x_pid=$!
read -r -t 20 number <&3 || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=":$number"

(cd "$scratch/forms" && exec "$scratch/formwright") >"$scratch/app.log" 2>&1 &
app_pid=$!

wait_window() { # title -> window id
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "window '$1' did not appear" >&2
  cat "$scratch/app.log" >&2
  return 1
}
click() { # window, x, y (inside the window)
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
  sleep 0.2
}
type_slowly() { # text: one key at a time, with a pause between keys
  xdotool type --delay 80 "$1"
  sleep 0.2
}

main=$(wait_window Formwright)
xdotool windowfocus --sync "$main"
sleep 0.3
# The designed places of the rule editor's controls (its client area starts at 0,0).
xdotool key alt+a                               # Add...
editor=$(wait_window "Add new item")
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
wait_closed() { # title
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window '$1' is still open" >&2
  return 1
}
wait_closed "Add new item"

# The second rule by the keyboard alone.
xdotool windowfocus --sync "$main"
sleep 0.3
xdotool key alt+a
editor=$(wait_window "Add new item")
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
wait_closed "Add new item"

# File > Exit (the last item of the File menu).
xdotool windowfocus --sync "$main"
xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "the program did not end"
  exit 1
fi
wait "$app_pid" || { echo "the program failed"; cat "$scratch/app.log"; exit 1; }
app_pid=

config="$scratch/Convert.cfg"
[ -f "$config" ] || { echo "no Convert.cfg written"; ls -la "$scratch"; exit 1; }
# The values of one section, "key=value" a line, as the file holds them.
section() {
  tr -d '\r' <"$config" | awk -v name="[$1]" '
    /^\[/ { inside = (toupper($0) == toupper(name)); next }
    inside && NF { print }'
}
fail=0
expect() { # section, expected lines
  local got
  got=$(section "$1")
  if [ "$got" != "$2" ]; then
    echo "[$1] holds:"; echo "$got"; echo "expected:"; echo "$2"
    fail=1
  fi
}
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
