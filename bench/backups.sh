#!/usr/bin/env bash
# What backups cost: "convert -j 1" over a generated tree of forms with backups and without,
# as a ratio measured in the same run on fresh copies of the same tree; with a second
# program given (an older build, say), the same figures for it beside ours.
#   bench/backups.sh [COUNT] [OTHER_CLI]   (2000 files by default)
# Each figure is the median of five runs, taken in turns with the other mode; the ratios are what to read, since the machine is
# shared and noisy.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-2000}
other=${2:-}
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF -DFORMWRIGHT_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target formwright-cli make_forms >/dev/null
ours=$build/cli/formwright-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-backups.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/make_forms" "$work/source" "$count"
printf '%s files, %s bytes\n' "$count" "$(du -sb "$work/source" | cut -f1)"
cfg=examples/Convert.cfg

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
# One run of COMMAND... on a fresh copy of the tree with old backups in place (as a second
# run over a tree finds them); prints its time.
once() {
  rm -rf "$work/tree"
  cp -R "$work/source" "$work/tree"
  find "$work/tree" -name '*.dfm' -exec sh -c 'for f; do cp "$f" "${f%???}~df"; done' sh {} +
  sync
  local t0 t1
  t0=$(now)
  "$@" >/dev/null 2>&1 || true
  t1=$(now)
  calc "$t1 - $t0"
}
median() { sort -g | sed -n 3p; }

# measure NAME CLI: five runs without and with backups, taken in turns so that a change in
# the machine's load falls on both; the medians and their ratio.
measure() {
  local plain=() kept=()
  for _ in 1 2 3 4 5; do
    plain+=("$(once "$2" convert "$work/tree" --subdirs --no-backup -j 1 --quiet --config "$cfg")")
    kept+=("$(once "$2" convert "$work/tree" --subdirs -j 1 --quiet --config "$cfg")")
  done
  local p k
  p=$(printf '%s\n' "${plain[@]}" | median)
  k=$(printf '%s\n' "${kept[@]}" | median)
  printf '%-44s %8.3f s\n' "$1 convert -j 1, no backups" "$p" "$1 convert -j 1, backups" "$k"
  printf '%s: with backups / without = %.2f (goal: at most 1.1)\n' "$1" "$(calc "$k / $p")"
}

measure ours "$ours"
[ -n "$other" ] && measure other "$other"
exit 0
