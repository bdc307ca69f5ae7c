#!/usr/bin/env bash
# Every loader of outside input against its size: each file at 10k, 20k, 40k and 80k rules or
# entries, through the real program, and the time ratio of each doubling (linear is 2.0; the
# goal is at most 2.2). Each time is the best of RUNS runs.
#   bench/loaders.sh [build-folder] [RUNS]   (build-release, 3)
# Loaders: a rules file (--rules-from, convert --check over one form), a settings file
# (rules list --config), and dictionary imports of csv, text exchange, PO and XLIFF files,
# plus the load of the dictionary they made (dict info).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
runs=${2:-3}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target formwright-cli formwright-cli-dict >/dev/null
cli=$(pwd)/$build/cli/formwright-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-loaders.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'object Form1: TForm1\r\n  Left = 1\r\nend\r\n' >t.txt
mkdir forms
"$cli" tobinary t.txt -o forms/F.dfm

now() { date +%s.%N; }
# best COMMAND...: the least wall time of RUNS runs of the command, in seconds.
best() {
  local b="" t0 t1 d
  for ((r = 0; r < runs; r++)); do
    t0=$(now)
    "$@" >/dev/null 2>&1 || true
    t1=$(now)
    d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
    b=$(awk -v d="$d" -v b="$b" 'BEGIN { print (b == "" || d < b) ? d : b }')
  done
  echo "$b"
}

sizes=(10000 20000 40000 80000)
declare -A t
for n in "${sizes[@]}"; do
  # A settings file of n delete rules, as the window writes one, and a dictionary of n
  # entries in English and German as csv.
  awk -v n="$n" 'BEGIN {
    printf "[Options]\r\n"
    for (i = 0; i < n; i++) printf "%d=Rule %d|PROP%d =\r\n", i, i, i
    split("Checked IncludeSubString Action", s, " ")
    for (k = 1; k <= 3; k++) {
      printf "[%s]\r\n", s[k]
      for (i = 0; i < n; i++) printf "%d=%d\r\n", i, (k == 1)
    }
  }' >"rules-$n.cfg"
  awk -v n="$n" 'BEGIN {
    printf "English,German\r\n"
    for (i = 0; i < n; i++) printf "Text number %d,Text Nummer %d\r\n", i, i
  }' >"d-$n.csv"
  rm -f "d-$n.lgf"
  t[rules-from,$n]=$(best "$cli" convert forms --check --rules-from "rules-$n.cfg")
  t[settings,$n]=$(best "$cli" rules list --config "rules-$n.cfg")
  t[csv,$n]=$(best sh -c "rm -f d-$n.lgf; '$cli' dict import d-$n.lgf d-$n.csv --create")
  "$cli" dict import "d-$n.lgf" "d-$n.csv" --create >/dev/null
  t[lgf,$n]=$(best "$cli" dict info "d-$n.lgf")
  "$cli" dict export "d-$n.lgf" "d-$n.txt" >/dev/null
  "$cli" dict export "d-$n.lgf" "d-$n.po" --language German >/dev/null
  "$cli" dict export "d-$n.lgf" "d-$n.xlf" --language German >/dev/null
  t[text,$n]=$(best sh -c "rm -f x-$n.lgf; '$cli' dict import x-$n.lgf d-$n.txt --create")
  t[po,$n]=$(best sh -c "rm -f p-$n.lgf; '$cli' dict import p-$n.lgf d-$n.po --create")
  t[xliff,$n]=$(best sh -c "rm -f l-$n.lgf; '$cli' dict import l-$n.lgf d-$n.xlf --create")
done

printf '%-12s' loader
for n in "${sizes[@]}"; do printf '%10s' "$((n / 1000))k s"; done
printf '   doubling ratios (goal <= 2.2)\n'
for k in rules-from settings csv lgf text po xliff; do
  printf '%-12s' "$k"
  for n in "${sizes[@]}"; do printf '%10.3f' "${t[$k,$n]}"; done
  printf '  '
  for ((i = 1; i < ${#sizes[@]}; i++)); do
    printf ' %5.2f' "$(awk -v a="${t[$k,${sizes[i]}]}" -v b="${t[$k,${sizes[i - 1]}]}" 'BEGIN { print a / b }')"
  done
  printf '\n'
done
