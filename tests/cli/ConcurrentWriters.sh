#!/usr/bin/env bash
# Commands that read, change and replace a settings file or a dictionary, run many at once:
# each holds the file's lock from its read to its write, so every change stays.
#   ConcurrentWriters.sh CLI
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-writers.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# 20 rules added at once to a file of one rule.
"$cli" rules add --config r.cfg --create --delete First
pids=()
for i in $(seq 1 20); do
  "$cli" rules add --config r.cfg --delete "Prop$i" >"out$i" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || fail "a rules add failed: $(cat out*)"; done
count=$("$cli" rules list --config r.cfg | wc -l)  # a heading and the rules
[ "$count" = 22 ] || fail "rules add at once: $((count - 1)) of 21 rules"
for i in $(seq 1 20); do
  "$cli" rules list --config r.cfg | grep -q "Prop$i" || fail "rule Prop$i was lost"
done

# 10 imports at once into a dictionary of one entry.
printf '%s\r\n' 'English,German' 'Start,Anfang' >first.csv
"$cli" dict import d.lgf first.csv --create >/dev/null
pids=()
for i in $(seq 1 10); do
  printf '%s\r\n' 'English,German' "Text $i,Text $i auf Deutsch" >"in$i.csv"
  "$cli" dict import d.lgf "in$i.csv" >"import$i" 2>&1 &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || fail "a dict import failed: $(cat import*)"; done
entries=$("$cli" dict info d.lgf | grep -o '[0-9]* entries' | head -1 || true)
"$cli" dict export d.lgf all.csv
for i in $(seq 1 10); do grep -q "Text $i auf Deutsch" all.csv || fail "entry $i was lost ($entries)"; done
[ "$failures" = 0 ] || exit 1
echo ok
