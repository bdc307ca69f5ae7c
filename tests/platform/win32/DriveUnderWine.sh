#!/usr/bin/env bash
# formwright.exe as a user meets it, under Wine on a virtual X display, driven by keys alone:
# Browse... opens the shell's folder dialog and Escape cancels it; Add..., a title, a property and two replacement lines typed key by key, OK; Convert on a
# folder of the example forms and the summary read; Help > About and its OK; the language switched to German and the
# rule editor opened in it; then File > Exit by the menu keys. The settings file written on the way out must
# hold the typed rule, and the forms must have been converted. Screenshots of each step go
# to the folder given as the third argument (docs/screenshots/windows when refreshed by hand).
# Usage: DriveUnderWine.sh <formwright.exe> <examples folder> [screenshot folder]
# FORMWRIGHT_WINE_DPI=<dots per inch> sets the display's density in the Wine prefix first.
# Exits 77 (skipped) when Wine, Xvfb or xdotool is not installed.
set -euo pipefail
program=$1
examples=$2
shots=${3:-}
source "$(dirname "$0")/../../support/xsession.sh"
xs_find_wine
xs_need Xvfb xdotool

scratch=$(mktemp -d /tmp/formwright-wine.XXXXXX)
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  WINEPREFIX="$scratch/prefix" "$wineserver" -k 2>/dev/null || true
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
# A bare folder: the program, its dictionary and the example forms, nothing else. The
# program offers its own folder for converting.
mkdir -p "$scratch/app"
cp "$program" "$scratch/app/formwright.exe"
cp "$(dirname "$program")/Convert.lgf" "$scratch/app/"
find "$examples" -maxdepth 1 -name '*.dfm' -exec cp {} "$scratch/app/" \;
ls "$scratch"/app/*.dfm >/dev/null || { echo "no example forms in $examples"; exit 1; }
before=$(cat "$scratch"/app/*.dfm | md5sum)
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# A screen of 1024 x 768 at 96 dots per inch, as large in inches at another density.
dpi=${FORMWRIGHT_WINE_DPI:-96}
xs_start_x "$((1024 * dpi / 96))x$((768 * dpi / 96))" "$scratch/xvfb.log"
# A window manager draws the title bars in the screenshots too.
xs_start_wm

if [ -n "${FORMWRIGHT_WINE_DPI:-}" ]; then
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$FORMWRIGHT_WINE_DPI" /f >/dev/null 2>&1
fi
# Started from another folder, as from the Start menu: the run must convert the folder the
# field names, not the current one.
mkdir -p "$scratch/elsewhere"
(cd "$scratch/elsewhere" && exec "$wine" "$scratch/app/formwright.exe") >"$scratch/app.log" 2>&1 &
app_pid=$!

xs_log=$scratch/app.log
# The first start makes the Wine prefix: up to a minute for the first window.
wait_window() { xs_wait_window "$1" 600; }
shot() { # name
  sleep 0.5
  [ -n "$shots" ] && { mkdir -p "$shots"; import -window root "$shots/$1.png" 2>/dev/null || true; }
  return 0
}
keys() { xdotool key --delay 120 "$@"; sleep 0.3; }
type_slowly() { xdotool type --delay 80 "$1"; sleep 0.2; }

main=$(wait_window Formwright)
xdotool windowfocus --sync "$main" 2>/dev/null || true
sleep 1
shot main
keys alt+b                                   # Browse...: the shell's folder dialog
chooser=$(wait_window "Browse [Ff]or Folder")
shot folder-chooser
xdotool windowfocus --sync "$chooser" 2>/dev/null || true
keys Escape                                  # cancelled: the folder stays
xs_wait_gone "Browse [Ff]or Folder"
xdotool windowfocus --sync "$main" 2>/dev/null || true
keys alt+a                                   # Add... (its underlined letter)
editor=$(wait_window "Add new item")
xdotool windowfocus --sync "$editor" 2>/dev/null || true
type_slowly "Replace charset"                # the title field has the focus
keys Tab
type_slowly "Font.Charset"
keys Tab Tab                                 # Include substrings, then the checked Delete
keys Down                                    # the arrow key moves to Replace to: and checks it
keys Tab                                     # the replacement lines: the new value
type_slowly "RUSSIAN_CHARSET"
keys Return
type_slowly "Font.Size = 10"
shot rule-editor
keys Tab Return                              # OK
xs_wait_gone "Add new item"
shot rule-added

keys alt+c                                   # Convert
summary=$(wait_window Information)
shot summary
xdotool windowfocus --sync "$summary" 2>/dev/null || true
keys Return
xs_wait_gone Information

keys alt+h a                                 # Help > About
about=$(wait_window "About Formwright")
shot about
xdotool windowfocus --sync "$about" 2>/dev/null || true
keys Return                                  # its OK button
xs_wait_gone "About Formwright"

keys alt+l Down Return                       # Language > German
sleep 0.5
shot german
keys alt+z                                   # Hin&zufügen... (Add... in German)
german=$(wait_window "Neuen Eintrag hinzufügen")
shot german-rule-editor
xdotool windowfocus --sync "$german" 2>/dev/null || true
keys Escape                                  # its cancel button
xs_wait_gone "Neuen Eintrag hinzufügen"

# Datei > Beenden by the menu keys.
keys F10 Return Up Return
xs_wait_end "$app_pid" || { echo "the program did not end"; exit 1; }
wait "$app_pid" || { echo "the program failed"; cat "$scratch/app.log"; exit 1; }
app_pid=

fail=0
after=$(cat "$scratch"/app/*.dfm | md5sum)
[ "$before" != "$after" ] || { echo "the example forms were not converted"; fail=1; }
config="$scratch/app/Convert.cfg"
[ -f "$config" ] || { echo "no Convert.cfg written"; ls -la "$scratch/app"; exit 1; }
expect() { xs_expect "$config" "$@"; }
expect FONT.CHARSET "0=RUSSIAN_CHARSET
1=Font.Size = 10"
xs_section "$config" Options | grep -qx "4=Replace charset|FONT.CHARSET" || { echo "no typed rule in [Options]"; fail=1; }
[ "$fail" -eq 0 ] || { echo "--- Convert.cfg"; cat "$config"; exit 1; }
echo "typed rule saved, forms converted, language switched"
