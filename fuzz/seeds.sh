#!/usr/bin/env bash
# Makes the seed corpus of every fuzz target from the project's own files: the test
# fixtures (sorted by what their bytes hold, not by name), the windows' form files, and
# what the seed generator (fuzz_seeds, built beside the targets) writes with the
# program's own writers.
# Usage: fuzz/seeds.sh <build-folder> <corpus-folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
out=$2
mkdir -p "$out"

add() {  # add <target> <file>: a copy named after its content, so reruns add nothing twice
  local dir="$out/$1"
  mkdir -p "$dir"
  cp "$2" "$dir/seed-$(sha1sum <"$2" | cut -c1-16)"
}

starts() {  # starts <file> <hex>: true when the file begins with those bytes
  local want=$2
  [ "$(head -c $((${#want} / 2)) "$1" | od -An -v -tx1 | tr -d ' \n')" = "$want" ]
}

classify() {
  local f=$1
  local size
  size=$(stat -c %s "$f")
  [ "$size" -le 65536 ] || return 0  # big files slow the fuzzer more than they teach it
  case "$f" in
    *.rules) add rules_file "$f"; return 0 ;;
    *.po | *.pot) add catalog_po "$f"; return 0 ;;
    *.xlf | *.xliff) add catalog_xliff "$f"; return 0 ;;
  esac
  if starts "$f" 54504630; then
    add form_binary "$f"
    add form_texts "$f"
    add form_scan "$f"
  elif starts "$f" ff0a00; then
    add resource "$f"
    add form_texts "$f"
    add form_scan "$f"
  elif starts "$f" 06084c5273747265616d; then
    for t in dict_load dict_full dict_indexes dict_names; do add "$t" "$f"; done
  elif starts "$f" 504b0304; then
    add workbook "$f"
  elif head -c 200 "$f" | tr -d '\357\273\277' | grep -qiaE '^[[:space:]]*(object|inherited|inline)[[:space:]]'; then
    add form_text "$f"
    add form_texts "$f"
    add form_rules "$f"
    add form_scan "$f"
  elif grep -qaE '^[[:space:]]*\[[^]]*\][[:space:]]*$' "$f"; then
    add ini "$f"
  elif grep -qaE '^[^>]+>' "$f"; then
    add import_text "$f"
    add import_table "$f"
  fi
}

if [ -d "$root/tests/fixtures" ]; then
  while IFS= read -r -d '' f; do classify "$f"; done < <(find "$root/tests/fixtures" -type f -print0)
fi
# The program's own windows are text forms.
while IFS= read -r -d '' f; do classify "$f"; done < <(find "$root/app" -type f -iname '*.dfm' -print0 2>/dev/null)

if [ -x "$build/fuzz/fuzz_seeds" ]; then
  "$build/fuzz/fuzz_seeds" "$out"
fi
