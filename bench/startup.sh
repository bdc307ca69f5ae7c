#!/usr/bin/env bash
# The cost of one whole formwright-cli process: `totext` of a tiny form (36 bytes), the same
# call through the full command-line parse (`totext -- FILE`), and `--version`, against `cat`
# of the same file, a converter built on the Free Pascal classes unit when fpc is on the
# machine, and an empty C program linked statically (what the C library's own start costs
# any program built on it). Each command is timed over RUNS starts with perf stat (CPU time
# and page faults per start); a round times every command once, the order rotating from
# round to round; each figure is the median of ROUNDS rounds, and each ratio the median of
# the rounds' own ratios.
#   bench/startup.sh [build-folder] [ROUNDS] [RUNS]   (build-release, 11, 100)
# PIN=<cpu> runs everything on that processor (taskset), which steadies the figures on a
# busy machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
rounds=${2:-11}
runs=${3:-100}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target formwright-cli >/dev/null 2>&1
cli=$(pwd)/$build/cli/formwright-cli
if ! command -v perf >/dev/null 2>&1; then
  echo "perf is missing (Debian package linux-perf)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'object Form1: TForm1\r\n  Left = 1\r\nend\r\n' >"$work/t.txt"
"$cli" tobinary "$work/t.txt" -o "$work/tiny.dfm"

names=(ours parsed version cat)
commands=("$cli totext $work/tiny.dfm" "$cli totext -- $work/tiny.dfm" "$cli --version" "cat $work/tiny.dfm")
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
    names+=(fpc)
    commands+=("$work/fpctotext $work/tiny.dfm")
  fi
fi
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
if cc -O2 -static "$work/empty.c" -o "$work/empty" 2>/dev/null; then
  names+=(floor)
  commands+=("$work/empty")
fi

pin=()
[ -n "${PIN:-}" ] && pin=(taskset -c "$PIN")
# measure COMMAND: "<ms of CPU per start> <page faults per start>" over RUNS starts.
measure() {
  # shellcheck disable=SC2086
  "${pin[@]}" perf stat -r "$runs" -x, -e task-clock,page-faults $1 2>&1 >/dev/null |
    awk -F, '/task-clock/ { t = $1 } /page-faults/ { f = $1 } END { print t, f }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A times faults
count=${#names[@]}
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < count; k++)); do
    i=$(((k + r) % count))
    read -r t f <<<"$(measure "${commands[i]}")"
    times[${names[i]}]+="$t "
    faults[${names[i]}]=$f
  done
done
for n in "${names[@]}"; do
  declare "med_$n=$(tr ' ' '\n' <<<"${times[$n]}" | grep . | median)"
done
# ratio A B: the median over the rounds of A's time over B's in the same round.
ratio() {
  paste -d' ' <(tr ' ' '\n' <<<"${times[$1]}" | grep .) <(tr ' ' '\n' <<<"${times[$2]}" | grep .) |
    awk '{ print $1 / $2 }' | median | awk '{ printf "%.2f", $1 }'
}

echo "ms of CPU per start and page faults per start (median of $rounds rounds of $runs starts):"
describe() {
  case $1 in
    ours) echo "formwright-cli totext FILE" ;;
    parsed) echo "formwright-cli totext -- FILE (the full parse)" ;;
    version) echo "formwright-cli --version" ;;
    cat) echo "cat FILE" ;;
    fpc) echo "Free Pascal classes-unit converter" ;;
    floor) echo "empty C program, static (the C library's start)" ;;
  esac
}
for n in "${names[@]}"; do
  m=med_$n
  printf '  %-50s %6.3f ms  %4s faults\n' "$(describe "$n")" "${!m}" "${faults[$n]}"
done
echo "sizes: formwright-cli $(stat -c %s "$cli") bytes$([ -n "${med_fpc:-}" ] && echo ", fpc converter $(stat -c %s "$work/fpctotext") bytes")"
echo "ours / cat: $(ratio ours cat) (goal <= 1.2); --version / cat: $(ratio version cat)"
if [ -n "${med_fpc:-}" ]; then
  echo "ours / fpc classes-unit converter: $(ratio ours fpc) (goal <= 1.0); --version / fpc: $(ratio version fpc)"
  echo "the full parse / fpc: $(ratio parsed fpc)"
  [ -n "${med_floor:-}" ] && echo "empty static C program / fpc: $(ratio floor fpc) (the C library's start alone)"
fi
exit 0
