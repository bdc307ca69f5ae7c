#!/usr/bin/env bash
# Runs that find nothing to do, against reading the same files: trees of the corpus's designer
# binaries (bench/convert.sh's make_tree), converted once with the default rules of
# examples/Convert.cfg, then a rerun, a dry run and a check over them, and `cat` of every file.
# A dry run with --diff keeps every form's lines, so it takes the full round trip for every
# form: it stands for the path before the pre-filter. Then the same forms as text: a tree
# turned to text in place, a first run (most forms change) and a rerun against the floor of a
# rewrite in place (bench/rewrite_floor, no flush) on the same text forms.
#   bench/prefilter.sh [SIZES] [ROUNDS]   (SIZES "1000 4000", ROUNDS 5)
# Each round runs every command once on a fresh copy, in an order that rotates from round to
# round; the ratios are taken within a round and their medians printed.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=${1:-"1000 4000"}
rounds=${2:-5}
build=build-release
corpus=${FORMWRIGHT_CORPUS:-../shared/corpus}/forms-binary
[ -d "$corpus" ] || { echo "no corpus at $corpus" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF -DFORMWRIGHT_BENCH=ON >/dev/null
cmake --build "$build" -j 4 --target formwright-cli rewrite_floor >/dev/null
cli=$build/cli/formwright-cli
floor=$build/bench/rewrite_floor
cfg=examples/Convert.cfg

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-prefilter.XXXXXX")
trap 'rm -rf "$work"' EXIT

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

ours() { "$cli" convert "$work/tree" --subdirs -q --config "$cfg" "$@"; }
# Reading the same files: bench/rewrite_floor's read mode (one process: open, stat, read, close), and cat.
readall() { "$floor" "$work/tree" read 1; }
catall() { find "$work/tree" -type f -name '*.dfm' -print0 | xargs -0 cat >/dev/null; }

# round SOURCE NAME=COMMAND...: each command once on a fresh copy of SOURCE, starting at the
# round's offset; the times go to t[NAME].
declare -A t
round() {
  local source=$1 offset=$2
  shift 2
  local cmds=("$@") n=$# k i name cmd t0 t1
  for ((k = 0; k < n; k++)); do
    i=$(((k + offset) % n))
    name=${cmds[i]%%=*}
    cmd=${cmds[i]#*=}
    rm -rf "$work/tree"
    cp -r "$source" "$work/tree"
    sync
    t0=$(now)
    eval "$cmd" >/dev/null 2>&1 || true
    t1=$(now)
    t[$name]=$(calc "$t1 - $t0")
  done
}

report() {  # report LABEL NAME BASE: the median of the rounds' ratios NAME / BASE
  printf '  %-58s %6.2f\n' "$1" "$(printf '%s\n' "${ratios[$2/$3]}" | median)"
}

for size in $sizes; do
  rm -rf "$work/binary" "$work/text" "$work/textdone" "$work/tree"
  make_tree "$size" "$work/binary"
  cp -r "$work/binary" "$work/tree"
  ours --no-backup >/dev/null 2>&1 || true
  mv "$work/tree" "$work/done"
  cp -r "$work/binary" "$work/text"
  "$cli" totext "$work/text" --subdirs --no-backup -q >/dev/null 2>&1 || true
  cp -r "$work/text" "$work/tree"
  ours --no-backup >/dev/null 2>&1 || true
  mv "$work/tree" "$work/textdone"
  printf '\n%s forms (%s bytes binary, %s bytes text); %s rounds\n' "$size" \
    "$(du -sb "$work/binary" | cut -f1)" "$(du -sb "$work/text" | cut -f1)" "$rounds"

  declare -A ratios=()
  for ((r = 0; r < rounds; r++)); do
    round "$work/done" "$r" \
      "read=readall" "cat=catall" "rerun=ours" "dry=ours --dry-run" "check=ours --check" \
      "full=ours --dry-run --diff" "rewrite=ours --rewrite-unchanged --no-backup --no-sync"
    for k in cat rerun dry check full rewrite; do ratios[$k/read]+="$(calc "${t[$k]} / ${t[read]}")"$'\n'; done
    for k in rerun dry check; do ratios[$k/cat]+="$(calc "${t[$k]} / ${t[cat]}")"$'\n'; done
    round "$work/binary" "$r" "read=readall" "first=ours --no-backup --no-sync" "firstdry=ours --dry-run"
    for k in first firstdry; do ratios[$k/read]+="$(calc "${t[$k]} / ${t[read]}")"$'\n'; done
    round "$work/textdone" "$r" \
      "read=readall" "floor=$floor $work/tree none 1" "rerun=ours" "dry=ours --dry-run" \
      "rewrite=ours --rewrite-unchanged --no-backup --no-sync"
    for k in rerun dry rewrite; do ratios[text$k/floor]+="$(calc "${t[$k]} / ${t[floor]}")"$'\n'; done
    for k in rerun dry; do ratios[text$k/read]+="$(calc "${t[$k]} / ${t[read]}")"$'\n'; done
    round "$work/text" "$r" "floor=$floor $work/tree none 1" "first=ours --no-backup --no-sync"
    ratios[textfirst/floor]+="$(calc "${t[first]} / ${t[floor]}")"$'\n'
  done
  echo " binary forms already converted (reading: rewrite_floor read; cat: find | xargs cat):"
  report "cat / reading the files" cat read
  report "rerun that changes nothing / reading the files (goal <= 3)" rerun read
  report "rerun that changes nothing / cat" rerun cat
  report "dry run / cat" dry cat
  report "--check / cat" check cat
  report "dry run / reading the files (goal <= 3)" dry read
  report "--check / reading the files (goal <= 3)" check read
  report "dry run --diff (the full round trip) / reading the files" full read
  report "--rewrite-unchanged --no-sync / reading the files" rewrite read
  echo " binary forms as they come (most change):"
  report "first run --no-sync / reading the files" first read
  report "first dry run / reading the files" firstdry read
  echo " text forms:"
  report "rerun that changes nothing / the floor (goal <= 1.5)" textrerun floor
  report "rerun that changes nothing / reading the files" textrerun read
  report "dry run / the floor" textdry floor
  report "dry run / reading the files" textdry read
  report "--rewrite-unchanged --no-sync / the floor" textrewrite floor
  report "first run --no-sync (most change) / the floor" textfirst floor
  unset ratios
done
