#!/usr/bin/env bash
# The conversion run over a generated tree of form files, as files per second, beside
# copying the same tree in the same run (a read and a write of every file) and beside
# rewriting every file unchanged through the same safe write path (temporary file, flush,
# rename), which is the floor of a rewrite that never leaves half a file.
#   bench/convert.sh [COUNT]   (5000 files by default)
# Figures are read as ratios against the copy, because the machine is shared and noisy;
# each figure is the best of three runs.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-5000}
build=build-release
cores=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF -DFORMWRIGHT_BENCH=ON >/dev/null
cmake --build "$build" -j "$cores" --target formwright-cli make_forms rewrite_tree >/dev/null
cli=$build/cli/formwright-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/make_forms" "$work/source" "$count"
printf '%s files, %s bytes, %s cores\n' "$count" "$(du -sb "$work/source" | cut -f1)" "$cores"
# Settings of our own: the four default rules. Every form is rewritten, also one the rules
# leave as it was (--rewrite-unchanged), so each run makes the same writes as the others.
cfg=examples/Convert.cfg

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
best=
# time_best LABEL COMMAND...: runs the command three times on a fresh copy, keeps the best.
time_best() {
  local label=$1; shift
  best=
  for _ in 1 2 3; do
    rm -rf "$work/tree" "$work/copy"
    cp -R "$work/source" "$work/tree"
    sync
    local t0 t1 s
    t0=$(now)
    "$@" >/dev/null 2>&1 || true
    t1=$(now)
    s=$(calc "$t1 - $t0")
    if [ -z "$best" ] || [ "$(calc "($s < $best) ? 1 : 0")" = 1 ]; then best=$s; fi
  done
  printf '%-34s %8.3f s %9.0f files/s\n' "$label" "$best" "$(calc "$count / $best")"
}

time_best "copy of the tree (cp -R)" cp -R "$work/tree" "$work/copy"
copy=$best
time_best "safe rewrite, nothing converted" "$build/bench/rewrite_tree" "$work/tree"
floor=$best
time_best "convert -j 1, no backups" "$cli" convert "$work/tree" --subdirs --no-backup -j 1 --quiet --rewrite-unchanged --config "$cfg"
j1=$best
time_best "convert -j $cores, no backups" "$cli" convert "$work/tree" --subdirs --no-backup -j "$cores" --quiet --rewrite-unchanged --config "$cfg"
jn=$best
time_best "convert -j 1, backups" "$cli" convert "$work/tree" --subdirs -j 1 --quiet --rewrite-unchanged --config "$cfg"
b1=$best
time_best "convert -j $cores, backups" "$cli" convert "$work/tree" --subdirs -j "$cores" --quiet --rewrite-unchanged --config "$cfg"
bn=$best

ratio() { calc "$1 / $2"; }
printf '\n-j 1 against the copy:          %.2f (goal: at most 1.5)\n' "$(ratio "$j1" "$copy")"
printf -- '-j 1 against the safe rewrite:  %.2f (the same writes, with nothing converted: %.2f of the copy)\n' \
  "$(ratio "$j1" "$floor")" "$(ratio "$floor" "$copy")"
printf -- '-j %s speed-up over -j 1:        %.2f, %.2f of linear (goal: at least 0.7)\n' "$cores" \
  "$(ratio "$j1" "$jn")" "$(calc "$j1 / $jn / $cores")"
printf 'with backups, -j 1 against copy: %.2f; -j %s speed-up: %.2f\n' "$(ratio "$b1" "$copy")" "$cores" \
  "$(ratio "$b1" "$bn")"
