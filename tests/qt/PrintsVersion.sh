#!/usr/bin/env bash
# formwright --version on a machine without a display: the X platform is asked for and no
# display is named, so the program fails if it touches the window system at all.
# Usage: PrintsVersion.sh <formwright executable> <version>
set -euo pipefail
errfile=$(mktemp)
trap 'rm -f "$errfile"' EXIT
status=0
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$1" --version 2>"$errfile") || status=$?
err=$(cat "$errfile")
[ "$status" = 0 ] || { echo "FAIL: exited $status: $err"; exit 1; }
[ "$out" = "formwright $2" ] || { echo "FAIL: printed '$out', not 'formwright $2'"; exit 1; }
[ -z "$err" ] || { echo "FAIL: wrote to standard error: $err"; exit 1; }
echo ok
