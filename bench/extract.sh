#!/usr/bin/env bash
# `dict extract` over the corpus's forms and how many texts they hold; its time over the
# binary forms (the ones `convert` reads) beside `convert --dry-run` over the same files (the
# same search and reads, each form turned to text and back, nothing written), best of
# EXTRACT_RUNS (3) each.
#
# Usage: bench/extract.sh [build-folder]   (default: build; formwright-cli is built when missing)
# Prints the texts per form (sum, mean, median, largest), both times and extract / dry run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
corpus=${FORMWRIGHT_CORPUS:-$root/../shared/corpus}
runs=${EXTRACT_RUNS:-3}
[ -d "$corpus/forms" ] || { echo "no corpus at $corpus" >&2; exit 1; }
if [ ! -x "$build/cli/formwright-cli" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target formwright-cli >/dev/null
fi
cli=$build/cli/formwright-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every form of the corpus (designer text and binary forms, independent binaries, the other
# designer's texts) in one writable tree, one folder per source folder.
for d in "$corpus"/forms "$corpus"/forms-binary "$corpus"/forms-lfm; do
  [ -d "$d" ] || continue
  find "$d" -type f | while IFS= read -r f; do
    rel=${f#"$corpus"/}
    dest="$work/tree/$(dirname "$rel")"
    mkdir -p "$dest"
    base=$(basename "$f")
    cp "$f" "$dest/${base%.*}.dfm"
  done
done
files=$(find "$work/tree" -type f | wc -l)
# The binary forms alone, for the comparison with convert.
find "$work/tree" -type f | while IFS= read -r f; do
  if [ "$(head -c1 "$f" | od -An -tx1 | tr -d ' ')" = "ff" ]; then
    dest="$work/binary/${f#"$work"/tree/}"
    mkdir -p "$(dirname "$dest")"
    cp "$f" "$dest"
  fi
done
binaries=$(find "$work/binary" -type f | wc -l)

best() {  # command... ; prints the best wall time of $runs runs in seconds
  local b=""
  for _ in $(seq 1 "$runs"); do
    local s e t
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
extract() {  # folder
  rm -f "$work/d.lgf" "$work/d.~lg"
  "$cli" dict extract "$work/d.lgf" "$1" --subdirs --create
}
dryrun() {
  "$cli" convert "$work/binary" --subdirs --dry-run --delete 'Flat =' -j 1
}

extract "$work/tree" >"$work/report.txt"
t_all=$(best extract "$work/tree")
t_extract=$(best extract "$work/binary")
t_dry=$(best dryrun)
grep ' found, ' "$work/report.txt" | sed 's/.*: \([0-9]*\) found.*/\1/' | sort -n >"$work/counts.txt"
echo "forms: $files ($(grep -c ' found, ' "$work/report.txt") read)"
awk '{ s += $1; a[NR] = $1 } END { printf "texts per form: sum %d, mean %.1f, median %d, largest %d\n", s, s / NR, a[int((NR + 1) / 2)], a[NR] }' "$work/counts.txt"
tail -1 "$work/report.txt" | sed 's/^.*: /dictionary: /'
printf 'dict extract, every form: %.3f s\n' "$t_all"
printf 'over the %d binary forms: dict extract %.3f s, convert --dry-run %.3f s, extract / dry run %.2f\n' \
  "$binaries" "$t_extract" "$t_dry" "$(echo "$t_extract / $t_dry" | bc -l)"
