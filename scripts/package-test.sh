#!/usr/bin/env bash
# The Debian package as a user meets it: builds it in a configured build folder, checks it
# with lintian (no error or warning; the informational tags it keeps, and one warning that
# is a false positive for the static formwright-cli, are explained in
# cmake/package/lintian-overrides), installs it with apt-get, runs both programs from
# where the package put them (the command line on a copy of the example forms and on the
# installed interface dictionary, the desktop program on a virtual X display, started and
# photographed), and removes it again.
# Usage: scripts/package-test.sh [build-folder]   (default build-release; configured when missing)
# Needs root (or sudo without a password) for apt-get; refuses to run where a package named
# formwright is installed already, so that a user's own installation is never replaced.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
source tests/support/xsession.sh
formwright_install_deps --package

build=${1:-build-release}
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$build/formwright_${version}_${arch}.deb
rm -f "$deb"
cmake --build "$build" -j "$jobs" --target package >/dev/null
[ -f "$deb" ] || { echo "FAIL: the package build made no $deb" >&2; exit 1; }
echo "== $deb"
dpkg-deb --field "$deb" Package Version Depends

# --allow-root: lintian only reads the package. The overridden tags are listed by a second
# run that cannot fail: lintian counts a warning it shows as overridden as a warning.
lintian --allow-root --fail-on error,warning --info "$deb"
lintian --allow-root --fail-on none --display-info --show-overrides "$deb" | grep '^O: ' || true

if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  as_root=(sudo)
else
  echo "Installing the package needs root: skipped after lintian." >&2
  exit 77
fi
if dpkg-query -W -f='${Status}' formwright 2>/dev/null | grep -q 'ok installed'; then
  echo "A package named formwright is installed already; remove it first (apt-get remove formwright)." >&2
  exit 1
fi

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/formwright-package-XXXXXX")
installed=0
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null || true
  if [ "$installed" = 1 ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y formwright >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# apt-get takes a local package by a path with a slash; it fetches nothing the machine has.
(cd "$build" && "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "./$(basename "$deb")" >/dev/null)
installed=1
echo "== installed"

# The user's side: an unprivileged user (nobody, when this runs as root: root could write
# the settings beside the installed program), settings of their own, a scratch copy of the
# example forms.
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config
mkdir -p "$HOME"
cp -R examples/forms "$scratch/forms"
cp examples/Convert.cfg "$scratch/Convert.cfg"
user=()
if [ "$(id -u)" = 0 ]; then
  getent passwd nobody >/dev/null || { fail "no user nobody to run the programs as"; exit 1; }
  chown -R nobody "$scratch"
  chmod 755 "$scratch"
  user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
fi
formwright-cli() { "${user[@]}" /usr/bin/formwright-cli "$@"; }
formwright() { "${user[@]}" /usr/bin/formwright "$@"; }

[ "$(type -P formwright-cli)" = /usr/bin/formwright-cli ] || fail "formwright-cli is not /usr/bin/formwright-cli"
[ "$(readlink -f /usr/bin/formwright)" = /usr/lib/formwright/formwright ] || fail "/usr/bin/formwright does not lead to /usr/lib/formwright"
[ "$(formwright-cli --version)" = "formwright-cli $version" ] || fail "formwright-cli --version: $(formwright-cli --version)"
# No display at all: --version must not touch the window system.
shown=$("${user[@]}" env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb /usr/bin/formwright --version) || true
[ "$shown" = "formwright $version" ] || fail "formwright --version without a display: '$shown'"

sample=$scratch/forms/frames/Toolbar.DFM
formwright-cli totext "$sample" | grep -q 'Flat = True' || fail "the example form has no 'Flat = True' to delete"
status=0
formwright-cli convert "$scratch/forms" --subdirs --config "$scratch/Convert.cfg" >"$scratch/convert.txt" 2>&1 || status=$?
# One example file is not a form: exit code 1 with that one error.
[ "$status" = 1 ] || fail "convert exited $status: $(cat "$scratch/convert.txt")"
grep -q 'Error files: 1' "$scratch/convert.txt" || fail "convert: $(cat "$scratch/convert.txt")"
! formwright-cli totext "$sample" | grep -q 'Flat = ' || fail "convert left 'Flat = ' in $sample"
[ -f "${sample%.DFM}.~df" ] || fail "convert made no backup of $sample"

# formwright-cli hands dict to formwright-cli-dict beside it; the interface dictionary is there.
formwright-cli dict info /usr/lib/formwright/Convert.lgf >"$scratch/info.txt" || fail "dict info failed"
grep -q 'name "German", caption "Deutsch"' "$scratch/info.txt" || fail "dict info: $(cat "$scratch/info.txt")"

for f in /usr/share/man/man1/formwright.1.gz /usr/share/man/man1/formwright-cli.1.gz \
  /usr/share/applications/formwright.desktop /usr/share/icons/hicolor/scalable/apps/formwright.svg \
  /usr/share/doc/formwright/copyright /usr/share/doc/formwright/changelog.gz; do
  [ -s "$f" ] || fail "$f is not installed"
done
zcat /usr/share/man/man1/formwright-cli.1.gz | grep -q '^\.TH FORMWRIGHT-CLI' || fail "formwright-cli.1.gz is no manual page"
if command -v man >/dev/null; then
  man -w formwright-cli >/dev/null 2>&1 || fail "man does not find formwright-cli"
fi
bash -c 'source /usr/share/bash-completion/completions/formwright-cli && complete -p formwright-cli' >/dev/null ||
  fail "the bash completion does not complete formwright-cli"
grep -q '^Exec=formwright$' /usr/share/applications/formwright.desktop || fail "the desktop entry does not start formwright"

# The desktop program from its menu entry's command, on a virtual X display: its main
# window appears and is photographed.
xs_start_x 1024x768 "$scratch/xvfb.log"
(cd "$scratch" && QT_QPA_PLATFORM=xcb exec "${user[@]}" /usr/bin/formwright) >"$scratch/formwright.log" 2>&1 &
app_pid=$!
window=$(xs_wait_window Formwright 2>/dev/null) || window=""
shot=$build/package-test/installed-formwright.png
mkdir -p "$(dirname "$shot")"
if [ -z "$window" ]; then
  fail "the installed formwright showed no window: $(cat "$scratch/formwright.log")"
else
  sleep 0.5
  import -window root "$shot"
  # A window with its controls, not an empty screen: many colours in the picture.
  colours=$(convert "$shot" -format '%k' info:)
  [ "$colours" -gt 16 ] || fail "the screenshot $shot holds $colours colours only"
  echo "== the installed formwright on display $DISPLAY: $shot ($colours colours)"
fi
# File > Exit: the program ends by itself and keeps its settings per user, since the
# folder of the installed program is not the user's to write.
if [ -n "$window" ]; then
  xdotool windowfocus --sync "$window"
  xdotool key alt+f
  sleep 0.3
  xdotool key x
fi
if ! xs_wait_end "$app_pid"; then
  fail "the installed formwright did not end at File > Exit"
  kill "$app_pid" 2>/dev/null || true
fi
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" = 0 ] || fail "the installed formwright exited $status: $(cat "$scratch/formwright.log")"
[ -s "$XDG_CONFIG_HOME/formwright/Convert.cfg" ] || fail "the installed formwright kept no settings in $XDG_CONFIG_HOME/formwright"

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y formwright >/dev/null
installed=0
[ ! -e /usr/lib/formwright/Convert.cfg ] || fail "the user's settings were written beside the installed program"
for f in /usr/bin/formwright /usr/bin/formwright-cli /usr/lib/formwright /usr/share/man/man1/formwright.1.gz; do
  [ ! -e "$f" ] || fail "$f is left after the package was removed"
done
echo "== removed"
[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "package test: ok"
