#!/usr/bin/env bash
# The batch run against the floor of a rewrite in place, in one run on the same trees: the
# corpus's designer binaries replicated to each size, the default rules, every form
# rewritten (--rewrite-unchanged) so each run makes the same writes as the others.
#   bench/convert.sh [SIZES] [RUNS]   (SIZES "1000 4000 16000", RUNS 3: medians)
# For each size: cp -r (for reference only: a copy into a new folder is no rewrite in
# place), the floor (bench/rewrite_floor: read, write a temporary file, rename) without a
# flush, with a flush per file, with the converter's group flush and with one syncfs per
# group, in one process and in one per core; ours -j 1/2/4/8/all without backups, with
# backups and with --no-sync. Then the ratios the goals are about, and the time of one
# `totext` process on a tiny form. Read the ratios: the machine is shared and noisy.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=${1:-"1000 4000 16000"}
runs=${2:-3}
build=build-release
cores=$(nproc 2>/dev/null || echo 2)
corpus=${FORMWRIGHT_CORPUS:-../shared/corpus}/forms-binary
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF -DFORMWRIGHT_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target formwright-cli rewrite_floor >/dev/null
cli=$build/cli/formwright-cli
floor=$build/bench/rewrite_floor
cfg=examples/Convert.cfg

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# make_tree COUNT OUT: COUNT forms from the corpus in turn, 100 to a folder, writable.
make_tree() {
  local count=$1 out=$2 i n d
  mkdir -p "$out"
  mapfile -d '' list < <(find "$corpus" -type f -name '*.dfm' -print0 | sort -z)
  n=${#list[@]}
  for ((i = 0; i < count; i++)); do
    d=$out/d$((i / 100))
    [ -d "$d" ] || mkdir "$d"
    cp "${list[i % n]}" "$d/F$i.dfm"
  done
  chmod -R u+w "$out"
}

now() { date +%s.%N; }
calc() { awk "BEGIN { print $* }"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A t
# measure KEY COMMAND...: RUNS times on a fresh copy of the tree, the median into t[KEY].
measure() {
  local key=$1
  shift
  local times=() t0 t1
  for ((r = 0; r < runs; r++)); do
    rm -rf "$work/tree" "$work/copy"
    cp -r "$work/source" "$work/tree"
    sync
    t0=$(now)
    "$@" >/dev/null 2>&1 || true
    t1=$(now)
    times+=("$(calc "$t1 - $t0")")
  done
  t[$key]=$(printf '%s\n' "${times[@]}" | median)
  printf '  %-40s %8.3f s\n' "$key" "${t[$key]}"
}
ours() { "$cli" convert "$work/tree" --subdirs -q --rewrite-unchanged --config "$cfg" "$@"; }

printf '%s cores; medians of %s runs\n' "$cores" "$runs"
for size in $sizes; do
  rm -rf "$work/source"
  make_tree "$size" "$work/source"
  printf '\n%s forms, %s bytes\n' "$size" "$(du -sb "$work/source" | cut -f1)"
  measure "cp -r" cp -r "$work/tree" "$work/copy"
  for mode in none file group syncfs; do
    measure "floor $mode, 1 process" "$floor" "$work/tree" "$mode" 1
    measure "floor $mode, $cores processes" "$floor" "$work/tree" "$mode" "$cores"
  done
  for j in 1 2 4 8 0; do
    measure "ours -j $j, no backups" ours --no-backup -j "$j"
    measure "ours -j $j, backups" ours -j "$j"
    measure "ours -j $j, no backups, --no-sync" ours --no-backup --no-sync -j "$j"
  done
  r() { calc "${t[$1]} / ${t[$2]}"; }
  printf '  durable -j 1 no backups / floor with a flush per file, 1 process: %.2f (goal <= 1.15)\n' \
    "$(r "ours -j 1, no backups" "floor file, 1 process")"
  printf '  durable -j 1 no backups / floor group flush, 1 process:          %.2f\n' \
    "$(r "ours -j 1, no backups" "floor group, 1 process")"
  printf '  --no-sync -j 1 / floor without a flush, 1 process:              %.2f\n' \
    "$(r "ours -j 1, no backups, --no-sync" "floor none, 1 process")"
  printf '  -j 1 backups / no backups:                                        %.2f (goal <= 1.1)\n' \
    "$(r "ours -j 1, backups" "ours -j 1, no backups")"
  printf '  -j 1 / -j 8 (speed-up):                                           %.2f (goal >= 2.5)\n' \
    "$(r "ours -j 1, no backups" "ours -j 8, no backups")"
  printf '  -j all / floor group flush, %s processes:                        %.2f (goal <= 1.3)\n' "$cores" \
    "$(r "ours -j 0, no backups" "floor group, $cores processes")"
  printf '  floor: syncfs per group / fdatasync per file in groups, 1 process: %.2f\n' \
    "$(r "floor syncfs, 1 process" "floor group, 1 process")"
done

# One process on a tiny form: what starting the program costs.
printf 'object A: TForm\r\n  Left = 1\r\nend\r\n' >"$work/tiny.txt"
"$cli" tobinary "$work/tiny.txt" -o "$work/tiny.dfm"
t0=$(now)
for _ in $(seq 1 100); do "$cli" totext "$work/tiny.dfm" >/dev/null; done
t1=$(now)
printf '\none totext process on a tiny form: %.2f ms (mean of 100); %s shared libraries\n' \
  "$(calc "($t1 - $t0) * 10")" "$(ldd "$cli" | wc -l)"
