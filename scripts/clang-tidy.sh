#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the project's own C++ files (each
# compiled file of a configured build, by its compile_commands.json; the headers of the
# project through them; nothing generated and nothing of other projects). Prints every
# finding and exits 1 when there is one.
# Usage: scripts/clang-tidy.sh [build-folder] [file-regex]
#   build-folder: a configured build (default build; configured like test.sh when missing)
#   file-regex:   only the files whose path matches (default: all of ours)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
filter=${2:-}
if ! command -v run-clang-tidy-14 >/dev/null && ! command -v run-clang-tidy >/dev/null; then
  source scripts/deps.sh
  formwright_install_deps --lint
fi
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The embedded forms are generated at build time; nothing else of the build is needed.
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
root=$PWD
files="^$root/(app|bench|cli|convert|fuzz|localiser|platform|tests)/.*\\.cpp\$"
[ -z "$filter" ] || files="$root/.*$filter"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet "$files" >"$log" 2>&1 || status=$?
# Only the findings: each "file:line:col: warning|error: ... [check]" with its source lines.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^/[^ ]+:[0-9]+:[0-9]+: (warning|error):' | sort -u || true)
if [ -n "$findings" ]; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -vE '^([^ ]*clang-tidy[^ ]* |[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed|Use -header-filter|Enabled checks|Running clang-tidy)' >&2 || true
  echo "clang-tidy: $(printf '%s\n' "$findings" | wc -l) findings" >&2
  exit 1
fi
if [ "$status" != 0 ]; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" >&2
  echo "clang-tidy failed ($status)" >&2
  exit 1
fi
echo "clang-tidy: no findings in $(grep -c ' -quiet /' "$log" || true) files"
