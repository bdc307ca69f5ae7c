#!/usr/bin/env bash
# Starts formwright under a virtual X display on a scratch copy of the example forms and
# takes PNG screenshots of the main window (widened), the rule editor with a replace rule
# typed in, the About box and the summary box of a run in which one file failed.
# Usage: scripts/screenshots.sh [output-folder]   (default docs/screenshots)
# Needs a display of its own only: it starts Xvfb on a free number.
# Needs xvfb, xauth, imagemagick and xdotool (apt-get install xvfb xauth imagemagick xdotool);
# the tests do not.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}
for tool in Xvfb xdotool /usr/bin/import; do
  command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install xvfb xauth imagemagick xdotool" >&2; exit 1; }
done

# FORMWRIGHT_BUILD names a configured build folder to use instead of a release build of its own.
build=${FORMWRIGHT_BUILD:-build-release}
[ -n "${FORMWRIGHT_BUILD:-}" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" --target formwright | grep -v '^\[' || true
[ -x "$build/app/formwright" ] || { echo "no formwright in $build" >&2; exit 1; }

# A scratch installation: the program, its dictionary and its settings side by side, so the
# user's own settings are never read or changed.
scratch=$(mktemp -d /tmp/formwright-shots.XXXXXX)
trap 'kill "${app_pid:-}" "${x_pid:-}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
cp "$build/app/formwright" "$scratch/"
if [ -f "$build/platform/qt/Convert.lgf" ]; then cp "$build/platform/qt/Convert.lgf" "$scratch/"; fi
cp -R examples/forms "$scratch/forms"
# A file that is no form, so the run's summary lists a failure.
cp examples/forms/dialogs/Notes.dfm "$scratch/forms/Notes.DFM"
{ cat examples/Convert.cfg; printf '\n[Directory]\nDir=%s/forms/*.DFM\n' "$scratch"; } > "$scratch/Convert.cfg"
export XDG_CONFIG_HOME="$scratch/config"

source tests/support/xsession.sh
xs_start_x 800x600 "$scratch/xvfb.log"
# Some background instead of X's black, so the windows stand out.
xsetroot -solid '#5a7a9a' 2>/dev/null || true

"$scratch/formwright" &
app_pid=$!

# The first visible window of the program that is none of the given ones (its title may
# be the program's too, as a plain message box's is).
wait_new_window() { # known ids...
  local id
  for _ in $(seq 100); do
    for id in $(xdotool search --onlyvisible --pid "$app_pid" --name '.' 2>/dev/null); do
      [[ " $* " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  echo "no new window appeared" >&2
  return 1
}
shot() { # window id, file
  sleep 0.5
  /usr/bin/import -window "$1" "$2"
  echo "wrote $2"
}

click() { # window, x, y inside it
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
  sleep 0.2
}

mkdir -p "$out"
main=$(xs_wait_window Formwright)
# Wider than designed, as a user makes it for a long folder name.
xdotool windowmove --sync "$main" 40 30 || true
xdotool windowsize --sync "$main" 520 300 || true
shot "$main" "$out/main-window.png"

# The rule editor: Add (its accelerator is Alt+A), then a replace rule typed in, at the
# designed places of its fields.
xdotool windowfocus --sync "$main" key alt+a
if editor=$(wait_new_window "$main"); then
  xdotool windowfocus --sync "$editor"
  click "$editor" 150 30
  xdotool type --delay 20 "Tahoma everywhere"
  click "$editor" 150 71
  xdotool type --delay 20 "Font.Name ="
  click "$editor" 20 86                          # Include substrings: off
  click "$editor" 20 151
  click "$editor" 150 220
  # The new value first; further lines are whole assignments of other properties.
  xdotool type --delay 20 "'Tahoma'"
  xdotool key Return
  xdotool type --delay 20 "Font.Height = -12"
  shot "$editor" "$out/rule-editor.png"
  xdotool windowfocus --sync "$editor" key Escape
  sleep 0.5
else
  echo "no rule editor: this build's Add does not open one" >&2
  editor=none
fi

# The About box: Help (Alt+H), its first item.
xdotool windowfocus --sync "$main" key alt+h
sleep 0.3
xdotool key Return
if about=$(wait_new_window "$main" "$editor"); then
  shot "$about" "$out/about.png"
  xdotool windowfocus --sync "$about" key Return
  sleep 0.5
else
  about=none
fi

# A run: Convert (Alt+C), then the summary box.
xdotool windowfocus --sync "$main" key alt+c
summary=$(wait_new_window "$main" "$editor" "$about")
shot "$summary" "$out/summary.png"
xdotool windowfocus --sync "$summary" key Return
sleep 0.3
