#!/usr/bin/env bash
# What backups cost: "convert -j 1" over a generated tree of forms with backups and without,
# as a ratio measured in the same run on fresh copies of the same tree; with a second
# program given (an older build, say), the same figures for it beside ours.
#   bench/backups.sh [COUNT] [OTHER_CLI]   (2000 files by default)
# Each figure is the median of five runs; the ratios are what to read, since the machine is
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
# median LABEL COMMAND...: five runs, each on a fresh copy of the tree with old backups in
# place (as a second run over a tree finds them); prints and keeps the median.
median=
median() {
  local label=$1; shift
  local times=()
  for _ in 1 2 3 4 5; do
    rm -rf "$work/tree"
    cp -R "$work/source" "$work/tree"
    find "$work/tree" -name '*.dfm' -exec sh -c 'for f; do cp "$f" "${f%???}~df"; done' sh {} +
    sync
    local t0 t1
    t0=$(now)
    "$@" >/dev/null 2>&1 || true
    t1=$(now)
    times+=("$(calc "$t1 - $t0")")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n 3p)
  printf '%-44s %8.3f s\n' "$label" "$median"
}

measure() {  # measure NAME CLI
  median "$1 convert -j 1, no backups" "$2" convert "$work/tree" --subdirs --no-backup -j 1 --quiet --config "$cfg"
  local plain=$median
  median "$1 convert -j 1, backups" "$2" convert "$work/tree" --subdirs -j 1 --quiet --config "$cfg"
  printf '%s: with backups / without = %.2f (goal: at most 1.1)\n' "$1" "$(calc "$median / $plain")"
}

measure ours "$ours"
[ -n "$other" ] && measure other "$other"
exit 0
