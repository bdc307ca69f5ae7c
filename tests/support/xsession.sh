# Sourced by the scripts that drive a program on a virtual X display of their own: the check
# for their tools, the display and its window manager, the waits for windows and for the
# program's end, and the sections of the settings file the program writes.

# xs_need TOOL...: exits 77 (skipped) when one of them is not installed.
xs_need() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
  done
}

# xs_find_wine: sets `wine` (the loader) and `wineserver`; exits 77 when there is no Wine.
xs_find_wine() {
  local candidate
  wine=""
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] && { wine=$candidate; break; }
  done
  [ -n "$wine" ] || { echo "no wine: skipped"; exit 77; }
  wineserver=$(dirname "$wine")/wineserver
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo true)
}

# xs_start_x WIDTHxHEIGHT LOG: Xvfb on a free display number (it writes the number to a pipe);
# sets x_pid and exports DISPLAY. Exits 1 when no display comes up.
xs_start_x() {
  local number
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$2" 2>&1 &
  x_pid=$!
  read -r -t 20 number <&3 || { echo "Xvfb did not start" >&2; cat "$2" >&2; exit 1; }
  export DISPLAY=":$number"
}

# xs_start_wm: a window manager where one is installed (it draws title bars, and Wine shows and
# hides windows at once only where one answers); sets wm_pid.
xs_start_wm() {
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
  fi
}

# xs_wait_window TITLE [TENTHS]: prints the id of the first visible window whose whole title
# matches TITLE (a regular expression), waiting up to TENTHS tenths of a second (default 100).
# When none appears it says so, shows the file named by `xs_log` if set, and fails.
xs_wait_window() {
  local id="" i
  for ((i = 0; i < ${2:-100}; i++)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "window '$1' did not appear" >&2
  [ -n "${xs_log:-}" ] && cat "$xs_log" >&2
  return 1
}

# xs_wait_gone TITLE: up to ten seconds for the window to close; fails when it stays open.
xs_wait_gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window '$1' stayed open" >&2
  return 1
}

# xs_wait_end PID: up to ten seconds for the process to end; fails when it still runs.
xs_wait_end() {
  local i
  for ((i = 0; i < 100; i++)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$1" 2>/dev/null
}

# xs_section FILE NAME: the values of one section of a settings file, "key=value" a line.
xs_section() {
  tr -d '\r' <"$1" | awk -v name="[$2]" '
    /^\[/ { inside = (toupper($0) == toupper(name)); next }
    inside && NF { print }'
}

# xs_expect FILE SECTION LINES: shows the difference and sets fail=1 when the section of the
# settings file does not hold exactly LINES.
xs_expect() {
  local got
  got=$(xs_section "$1" "$2")
  if [ "$got" != "$3" ]; then
    echo "[$2] holds:"
    echo "$got"
    echo "expected:"
    echo "$3"
    fail=1
  fi
}
