#!/usr/bin/env bash
# The batch's whole table in one run: the converter against the floor of the same work
# (bench/rewrite_floor: "none" reads, writes a temporary file and renames it, no flush;
# "syncfs" the same with one syncfs per group of 64; "read" only reads every form as the
# converter does), then the codec's speed, the start-up and the loaders.
#
#   bench/convert.sh [SIZES] [ROUNDS] [quick|full]     (default: "1000 4000" 3 quick)
#   the issue's full table: bench/convert.sh "1000 4000 16000" 7 full
#
# Trees: the corpus's designer binaries replicated to each size (100 forms to a folder), the
# corpus's text forms the same way, a mixed tree (binary and text in turn), the binary tree
# after one run (a rerun that changes nothing), and the binary tree with an old backup
# beside every form. The default rules (examples/Convert.cfg). Every command runs on a fresh
# copy of its tree; a round runs each command once, the order rotated from round to round;
# each ratio is taken within a round, and the median over the rounds is printed with its
# goal. The converter's runs keep no backups except in the backups row (the floor makes
# none); "changed forms only" is the command line's default, "--rewrite-unchanged" makes
# the floor's writes. "-j cores" is set against the floor in as many processes over as many
# shards (folders dealt out in turn).
# After the table: the codec in memory (bench/codec_bench: the corpus and the 14 MB form,
# MB/s each way), bench/startup.sh (tiny totext against cat and the classes-unit converter)
# and bench/loaders.sh; "quick" runs fewer rounds of those, "full" also bench/codec.sh.
# FORMWRIGHT_BENCH_CLI names another converter to time in place of this tree's (an older
# build, for a before and after); FORMWRIGHT_CORPUS the corpus.
# The machine may be shared: read the ratios, and the spread line under each size.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=${1:-"1000 4000"}
rounds=${2:-3}
mode=${3:-quick}
build=build-release
cores=$(nproc 2>/dev/null || echo 2)
corpus=${FORMWRIGHT_CORPUS:-../shared/corpus}
[ -d "$corpus/forms-binary" ] || { echo "no corpus at $corpus" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF -DFORMWRIGHT_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target formwright-cli rewrite_floor codec_bench >/dev/null
cli=${FORMWRIGHT_BENCH_CLI:-$build/cli/formwright-cli}
floor=$build/bench/rewrite_floor
cfg=examples/Convert.cfg

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mapfile -d '' binaries < <(find "$corpus/forms-binary" -type f -name '*.dfm' -print0 | sort -z)
texts=()
while IFS=$'\t' read -r _ _ _ _ stored _ _ kind; do
  [ "$kind" = text ] && case $stored in *.dfm) texts+=("$corpus/$stored") ;; esac
done < <(tail -n +2 "$corpus/SOURCES.tsv")
[ "${#texts[@]}" -gt 0 ] || { echo "no text forms in $corpus/SOURCES.tsv" >&2; exit 1; }

# make_tree KIND COUNT OUT: COUNT forms (binary, text or mixed), 100 to a folder, writable.
make_tree() {
  local kind=$1 count=$2 out=$3 i d f
  mkdir -p "$out"
  for ((i = 0; i < count; i++)); do
    d=$out/d$((i / 100))
    [ -d "$d" ] || mkdir "$d"
    case $kind in
      binary) f=${binaries[i % ${#binaries[@]}]} ;;
      text) f=${texts[i % ${#texts[@]}]} ;;
      mixed) if ((i % 2)); then f=${texts[(i / 2) % ${#texts[@]}]}; else f=${binaries[(i / 2) % ${#binaries[@]}]}; fi ;;
    esac
    cp "$f" "$d/F$i.dfm"
  done
  chmod -R u+w "$out"
}

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ours() { "$cli" convert "$work/run" --subdirs -q --config "$cfg" "$@"; }

# The commands of one size: a name, the tree it runs on, the command line.
names=() trees=() lines=()
add() { names+=("$1") trees+=("$2") lines+=("$3"); }
add floor binary "$floor $work/run none 1"
add floor-syncfs binary "$floor $work/run syncfs 1"
add floor-cores binary "$floor $work/run none $cores"
add read binary "$floor $work/run read 1"
add read-done done "$floor $work/run read 1"
add durable binary "ours --no-backup -j 1"
add durable-all binary "ours --no-backup -j 1 --rewrite-unchanged"
add no-sync binary "ours --no-backup -j 1 --rewrite-unchanged --no-sync"
add cores binary "ours --no-backup -j $cores --rewrite-unchanged"
add rerun done "ours -j 1"
add dry binary "ours -j 1 --dry-run"
add diff binary "ours -j 1 --dry-run --diff"
add check binary "ours -j 1 --check"
add check-done done "ours -j 1 --check"
add floor-text text "$floor $work/run none 1"
add text text "ours --no-backup -j 1 --rewrite-unchanged"
add floor-mixed mixed "$floor $work/run none 1"
add mixed mixed "ours --no-backup -j 1 --rewrite-unchanged"
add backups backed "ours -j 1 --rewrite-unchanged"
add no-backups backed "ours -j 1 --rewrite-unchanged --no-backup"

# The table's rows: label, numerator, denominator, goal.
rows=(
  "durable -j 1 (changed forms only) / no-flush floor|durable|floor|<= 1.1"
  "durable -j 1 --rewrite-unchanged / no-flush floor|durable-all|floor|<= 1.2"
  "--no-sync / no-flush floor|no-sync|floor|<= 1.05"
  "floor syncfs per group / no-flush floor|floor-syncfs|floor|"
  "-j $cores / floor in $cores processes|cores|floor-cores|<= 1.15"
  "rerun that changes nothing / read only|rerun|read-done|<= 3"
  "dry run / read only|dry|read|<= 3"
  "dry run / really rewriting (--rewrite-unchanged)|dry|durable-all|"
  "dry run --diff (every form's whole round trip) / read only|diff|read|"
  "--check / read only|check|read|<= 3"
  "--check of a converted tree / read only|check-done|read-done|<= 3"
  "text forms in place / floor, text tree|text|floor-text|<= 1.5"
  "binary forms in place / floor, binary tree|durable-all|floor|<= 1.5"
  "mixed tree in place / floor, mixed tree|mixed|floor-mixed|<= 1.5"
  "backups, old backups present / no backups|backups|no-backups|<= 1.05"
)

printf '%s cores; %s rounds, medians of ratios taken round by round; %s\n' "$cores" "$rounds" "$cli"
for size in $sizes; do
  rm -rf "$work"/tree-*
  make_tree binary "$size" "$work/tree-binary"
  make_tree text "$size" "$work/tree-text"
  make_tree mixed "$size" "$work/tree-mixed"
  rm -rf "$work/run"
  cp -r "$work/tree-binary" "$work/run"
  ours -j 4 >/dev/null 2>&1 || { echo "the binary tree does not convert cleanly" >&2; exit 1; }
  mv "$work/run" "$work/tree-done"
  cp -r "$work/tree-binary" "$work/tree-backed"
  find "$work/tree-backed" -name '*.dfm' -exec sh -c 'for f; do cp "$f" "${f%???}~df"; done' sh {} +
  printf '\n%s forms: binary %s bytes, text %s bytes\n' "$size" "$(du -sb "$work/tree-binary" | cut -f1)" \
    "$(du -sb "$work/tree-text" | cut -f1)"
  declare -A t=()
  n=${#names[@]}
  for ((r = 0; r < rounds; r++)); do
    for ((k = 0; k < n; k++)); do
      c=$(((k + r * 5) % n))
      rm -rf "$work/run"
      cp -r "$work/tree-${trees[c]}" "$work/run"
      sync
      t0=$(now)
      # shellcheck disable=SC2086
      eval ${lines[c]} >/dev/null 2>&1 || true
      t1=$(now)
      t[${names[c]},$r]=$(calc "$t1 - $t0")
    done
  done
  for name in floor read durable-all; do
    printf '  %-14s' "$name"
    for ((r = 0; r < rounds; r++)); do printf ' %7.3f s' "${t[$name,$r]}"; done
    printf '\n'
  done
  for row in "${rows[@]}"; do
    IFS='|' read -r label top bottom goal <<<"$row"
    m=$(for ((r = 0; r < rounds; r++)); do calc "${t[$top,$r]} / ${t[$bottom,$r]}"; done | median)
    lo=$(for ((r = 0; r < rounds; r++)); do calc "${t[$top,$r]} / ${t[$bottom,$r]}"; done | sort -g | head -1)
    hi=$(for ((r = 0; r < rounds; r++)); do calc "${t[$top,$r]} / ${t[$bottom,$r]}"; done | sort -g | tail -1)
    printf '  %-52s %6.2f  (%.2f-%.2f)  %s\n' "$label" "$m" "$lo" "$hi" "${goal:+goal $goal}"
  done
done

# The codec in memory: MB/s each way on the corpus and on the 14 MB form.
printf '\ncodec in memory (MB/s):\n'
"$build/bench/codec_bench" --benchmark_filter='BM_(Large)?(BinaryToText|TextToBinary)$' \
  --benchmark_min_time="$([ "$mode" = full ] && echo 2 || echo 0.5)" --benchmark_format=csv 2>/dev/null |
  awk -F, 'NR > 1 && $1 ~ /BM_/ { gsub(/"/, "", $1); printf "  %-24s %8.0f\n", $1, $6 / 1e6 }'
printf '  goals: corpus >= 800 binary -> text, >= 700 text -> binary; the large form >= 500 each way\n'
if [ "$mode" = full ]; then
  printf '\nbench/codec.sh:\n'
  bench/codec.sh "$build" || echo "  (bench/codec.sh failed)"
  printf '\nbench/startup.sh:\n'
  bench/startup.sh "$build" 5 300 || echo "  (bench/startup.sh failed)"
  printf '\nbench/loaders.sh:\n'
  bench/loaders.sh "$build" 3 || echo "  (bench/loaders.sh failed)"
else
  printf '\nbench/startup.sh (3 rounds of 100 starts):\n'
  bench/startup.sh "$build" 3 100 || echo "  (bench/startup.sh failed)"
  printf '\nbench/loaders.sh (one run each):\n'
  bench/loaders.sh "$build" 1 || echo "  (bench/loaders.sh failed)"
fi
