#!/usr/bin/env bash
# System calls per form of "convert -j 1" over COUNT forms (the corpus's designer binaries
# replicated, 100 to a folder), without and with backups, from strace -f -c; with a second
# program given (an older build, say), the same beside ours. Every form is rewritten
# (--rewrite-unchanged), so each run makes the same writes.
#   bench/syscalls.sh [COUNT] [OTHER_CLI]   (1000 forms by default)
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000}
other=${2:-}
command -v strace >/dev/null || { echo "strace is needed" >&2; exit 1; }
corpus=${FORMWRIGHT_CORPUS:-../shared/corpus}/forms-binary
# FORMWRIGHT_BENCH_BUILD names a build folder to take the program from as it is.
build=${FORMWRIGHT_BENCH_BUILD:-}
if [ -z "$build" ]; then
  build=build-release
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF -DFORMWRIGHT_BENCH=ON >/dev/null
  cmake --build "$build" -j 4 --target formwright-cli >/dev/null
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-syscalls.XXXXXX")
trap 'rm -rf "$work"' EXIT
mapfile -d '' list < <(find "$corpus" -type f -name '*.dfm' -print0 | sort -z)
for ((i = 0; i < count; i++)); do
  d=$work/source/d$((i / 100))
  [ -d "$d" ] || mkdir -p "$d"
  cp "${list[i % ${#list[@]}]}" "$d/F$i.dfm"
done
chmod -R u+w "$work/source"

# calls LABEL CLI ARGS...: the calls per form of one run, the most frequent first.
calls() {
  local label=$1 cli=$2
  shift 2
  rm -rf "$work/tree"
  cp -r "$work/source" "$work/tree"
  strace -f -c -o "$work/summary" "$cli" convert "$work/tree" --subdirs -j 1 -q --rewrite-unchanged \
    --config examples/Convert.cfg "$@" >/dev/null 2>&1 || true
  # The table's rows lie between its two dashed lines; the calls are the fourth column.
  awk -v n="$count" '$1 ~ /^-+$/ { body = !body; next } body { printf "%s %.2f\n", $NF, $4 / n }' "$work/summary" |
    sort -k2 -g -r >"$work/rows"
  printf '%-20s %6.1f calls per form:' "$label" "$(awk '{ t += $2 } END { print t }' "$work/rows")"
  awk '$2 >= 0.05 { printf " %s %s", $1, $2 }' "$work/rows"
  printf '\n'
}
calls "ours, no backups" "$build/cli/formwright-cli" --no-backup
calls "ours, backups" "$build/cli/formwright-cli"
if [ -n "$other" ]; then
  calls "other, no backups" "$other" --no-backup
  calls "other, backups" "$other"
fi
