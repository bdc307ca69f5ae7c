#!/usr/bin/env bash
# The cost of one whole `formwright-cli totext` process on a tiny form, against `cat` of the
# same file and, when fpc is on the machine, a converter built on the Free Pascal classes unit
# (compiled on the fly in a temporary folder). Each figure is the median of ROUNDS rounds, the
# three commands taking turns within a round; a round times RUNS starts of each.
#   bench/startup.sh [build-folder] [ROUNDS] [RUNS]   (build-release, 5, 300)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
rounds=${2:-5}
runs=${3:-300}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target formwright-cli >/dev/null
cli=$(pwd)/$build/cli/formwright-cli

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'object Form1: TForm1\r\n  Left = 1\r\nend\r\n' >"$work/t.txt"
"$cli" tobinary "$work/t.txt" -o "$work/tiny.dfm"

commands=("$cli totext $work/tiny.dfm" "cat $work/tiny.dfm")
names=(ours cat)
if command -v fpc >/dev/null 2>&1; then
  cat >"$work/fpctotext.pas" <<'PAS'
program fpctotext;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  input, output: THandleStream;
begin
  input := TFileStream.Create(ParamStr(1), fmOpenRead);
  output := THandleStream.Create(StdOutputHandle);
  try
    ObjectResourceToText(input, output);
  finally
    input.Free;
    output.Free;
  end;
end.
PAS
  if (cd "$work" && fpc -O2 fpctotext.pas >"$work/fpc.log" 2>&1); then
    commands+=("$work/fpctotext $work/tiny.dfm")
    names+=(fpc)
  fi
fi

# ms COMMAND: the mean CPU time of one start, over RUNS starts.
ms() {
  # shellcheck disable=SC2086
  perf stat -r "$runs" -x, -e task-clock $1 2>&1 >/dev/null | awk -F, '/task-clock/ { print $1 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

if ! command -v perf >/dev/null 2>&1; then
  echo "perf is missing (Debian package linux-perf)" >&2
  exit 1
fi
declare -A times
for ((r = 0; r < rounds; r++)); do
  for i in "${!commands[@]}"; do times[${names[i]}]+="$(ms "${commands[i]}") "; done
done
for n in "${names[@]}"; do
  m=$(tr ' ' '\n' <<<"${times[$n]}" | grep . | median)
  declare "med_$n=$m"
  echo "$n: $m ms of CPU per start (median of $rounds rounds)"
done
echo "ours / cat: $(ratio "$med_ours" "$med_cat") (goal <= 1.2)"
[ -n "${med_fpc:-}" ] && echo "ours / fpc classes-unit converter: $(ratio "$med_ours" "$med_fpc") (goal <= 1.0)"
exit 0
