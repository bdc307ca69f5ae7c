#!/usr/bin/env bash
# A rules run over text forms against one over the same forms in binary: each timed as a
# -j 1 convert with the default rules beside a plain copy of the same tree in the same run,
# and the two ratios set side by side; then the same runs with --dry-run (no writes), which
# shows the rewriting itself apart from the safe writes that dominate a real run.
#   bench/textforms.sh [COPIES]   (the corpus's text forms, COPIES times over; 10 by default)
# The binary tree holds the corpus's binary of each of those text forms. Each figure is the
# best of three runs on a fresh copy; figures are read as ratios, the machine being shared.
# FORMWRIGHT_BUILD names a build folder to use as it is (default: a release build here).
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-10}
corpus=${FORMWRIGHT_CORPUS:-../shared/corpus}
build=${FORMWRIGHT_BUILD:-}
if [ -z "$build" ]; then
  build=build-release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
  cmake --build "$build" -j 4 --target formwright-cli >/dev/null
fi
cli=$build/cli/formwright-cli
[ -d "$corpus/forms" ] || { echo "no corpus at $corpus" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-textbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/text" "$work/binary"
# Flat names: the stored names are unique within the corpus.
n=0
while IFS=$'\t' read -r _ _ _ _ stored _ _ kind; do
  [ "$kind" = text ] || continue
  case $stored in forms/*) ;; *) continue ;; esac
  binary=$corpus/forms-binary/${stored#forms/}
  [ -f "$binary" ] || continue
  name=$(echo "${stored#forms/}" | tr '/ ' '__')
  for ((c = 0; c < copies; c++)); do
    mkdir -p "$work/text/$c" "$work/binary/$c"
    cp "$corpus/$stored" "$work/text/$c/$name"
    cp "$binary" "$work/binary/$c/$name"
  done
  n=$((n + 1))
done < <(tail -n +2 "$corpus/SOURCES.tsv")
chmod -R u+w "$work"
files=$((n * copies))
printf '%s forms x %s = %s files; text %s bytes, binary %s bytes\n' "$n" "$copies" "$files" \
  "$(du -sb "$work/text" | cut -f1)" "$(du -sb "$work/binary" | cut -f1)"
cfg=examples/Convert.cfg

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
best=
# time_best LABEL TREE COMMAND...: three runs, each on a fresh copy of TREE at $work/run.
time_best() {
  local label=$1 tree=$2; shift 2
  best=
  for _ in 1 2 3; do
    rm -rf "$work/run" "$work/copy"
    cp -R "$tree" "$work/run"
    sync
    local t0 t1 s
    t0=$(now)
    "$@" >/dev/null 2>&1 || true
    t1=$(now)
    s=$(calc "$t1 - $t0")
    if [ -z "$best" ] || [ "$(calc "($s < $best) ? 1 : 0")" = 1 ]; then best=$s; fi
  done
  printf '%-34s %8.3f s %9.0f files/s\n' "$label" "$best" "$(calc "$files / $best")"
}

# Both trees convert without an error, or the figures mean nothing.
for kind in text binary; do
  rm -rf "$work/run" && cp -R "$work/$kind" "$work/run"
  "$cli" convert "$work/run" --subdirs --no-backup -j 4 --quiet --config "$cfg" ||
    { echo "the $kind tree does not convert cleanly" >&2; exit 1; }
done

time_best "copy of the text forms" "$work/text" cp -R "$work/run" "$work/copy"
textCopy=$best
time_best "convert -j 1, text forms" "$work/text" "$cli" convert "$work/run" --subdirs --no-backup -j 1 --quiet --config "$cfg"
textRun=$best
time_best "copy of the binary forms" "$work/binary" cp -R "$work/run" "$work/copy"
binaryCopy=$best
time_best "convert -j 1, binary forms" "$work/binary" "$cli" convert "$work/run" --subdirs --no-backup -j 1 --quiet --config "$cfg"
binaryRun=$best

# The work without the writes: a dry run reads, rewrites and checks every form in memory.
time_best "convert -j 1 --dry-run, text" "$work/text" "$cli" convert "$work/run" --subdirs --dry-run -j 1 --quiet --config "$cfg"
textDry=$best
time_best "convert -j 1 --dry-run, binary" "$work/binary" "$cli" convert "$work/run" --subdirs --dry-run -j 1 --quiet --config "$cfg"
binaryDry=$best

textRatio=$(calc "$textRun / $textCopy")
binaryRatio=$(calc "$binaryRun / $binaryCopy")
printf '\ntext forms:   run / copy %.2f\n' "$textRatio"
printf 'binary forms: run / copy %.2f\n' "$binaryRatio"
printf 'text ratio against binary ratio: %.2f\n' "$(calc "$textRatio / $binaryRatio")"
printf 'dry runs (no writes) against the copy: text %.2f, binary %.2f\n' "$(calc "$textDry / $textCopy")" \
  "$(calc "$binaryDry / $binaryCopy")"
