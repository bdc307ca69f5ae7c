#!/usr/bin/env bash
# Whole files through the form codec, against plain file copies of the same bytes, and against
# the Free Pascal classes unit's conversions of the same files when fpc is on the machine.
#
# Usage: bench/codec.sh [build-folder]
#   The build folder holds a -DFORMWRIGHT_BENCH=ON build (default: build-bench; it is configured
#   and built when missing). The forms are the binaries of the shared corpus (FORMWRIGHT_CORPUS
#   names another place), or generated forms when there is none.
# Prints times and the ratios: round trip / copy (goal <= 3) and fpc / ours (goal >= 10); the
# conversions' MB/s each way over the corpus (goals >= 800 binary to text, >= 700 text to
# binary) and over the large generated form at 1x, 2x, 4x and 8x its 60,000 objects (goal
# >= 500 each way, the time per byte flat), each into a new string and into a kept buffer,
# with page faults per conversion and the peak resident set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
corpus=${FORMWRIGHT_CORPUS:-$root/../shared/corpus}

if [ ! -x "$build/bench/codec_files" ] || [ ! -x "$build/bench/codec_bench" ] || [ ! -x "$build/bench/large_form" ] ||
  [ ! -x "$build/cli/formwright-cli" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_BENCH=ON -DFORMWRIGHT_TESTS=OFF >/dev/null
  cmake --build "$build" --target codec_files codec_bench large_form formwright-cli >/dev/null
fi
cli=$build/cli/formwright-cli
codec=$build/bench/codec_files

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

# The inputs: every form file with the resource header, copied so that names are simple.
n=0
if [ -d "$corpus/forms" ]; then
  while IFS= read -r -d '' f; do
    if [ "$(head -c1 "$f" | od -An -tx1 | tr -d ' ')" = "ff" ]; then
      n=$((n + 1))
      cp "$f" "$work/in/$n.dfm"
    fi
  done < <(find "$corpus/forms" "$corpus/forms-binary" -type f -print0)
  source="corpus"
else
  for i in $(seq 1 200); do
    {
      printf 'object Form%d: TForm%d\r\n  Caption = %s\r\n' "$i" "$i" "'Generated'"
      for j in $(seq 1 20); do
        printf '  object Button%d: TButton\r\n    Left = %d\r\n    Top = %d\r\n    Caption = %s\r\n    Anchors = [akLeft, akTop]\r\n  end\r\n' \
          "$j" "$((j * 8))" "$((j * 30))" "'Button $j'#13#10'line'"
      done
      printf 'end\r\n'
    } >"$work/t.txt"
    "$cli" tobinary "$work/t.txt" -o "$work/in/$i.dfm"
  done
  n=200
  source="generated forms"
fi
files=("$work"/in/*.dfm)
bytes=$(cat "${files[@]}" | wc -c)
echo "forms: $n files, $bytes bytes ($source)"

now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# 1. Whole processes, file by file: totext then tobinary, against cat (open, read, write, close).
t0=$(now)
for f in "${files[@]}"; do
  "$cli" totext "$f" -o "$work/t.txt"
  "$cli" tobinary "$work/t.txt" -o "$work/b.dfm"
done
t1=$(now)
for f in "${files[@]}"; do cat "$f" >"$work/c.dfm"; done
t2=$(now)
cli_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')
cat_s=$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')
echo "whole process per file: formwright-cli totext + tobinary ${cli_s}s, cat ${cat_s}s, ratio $(ratio "$cli_s" "$cat_s")"

# 2. One process over all files, repeated: the round trip of whole files against reading and
# writing the same bytes, and the conversions alone on bytes in memory.
# The machine is shared: each measurement is the best of $runs runs.
repeat=${CODEC_REPEAT:-20}
runs=${CODEC_RUNS:-3}
min() { awk 'NR == 1 || $1 < m { m = $1 } END { print m }'; }
results=$(for _ in $(seq "$runs"); do "$codec" "$repeat" "$work" "${files[@]}"; done)
cp_s=$(awk '{ print $1 }' <<<"$results" | min)
rt_s=$(awk '{ print $2 }' <<<"$results" | min)
conv_s=$(awk '{ print $3 }' <<<"$results" | min)
echo "in one process, $repeat passes, best of $runs: file round trip ${rt_s}s, file read+write ${cp_s}s, ratio $(ratio "$rt_s" "$cp_s") (goal <= 3)"
echo "conversions alone (in memory): ${conv_s}s, $(awk -v b="$bytes" -v r="$repeat" -v s="$conv_s" 'BEGIN { printf "%.1f", b * r / s / 1e6 }') MB/s of binary through the round trip"

# 3. The same conversions with the Free Pascal classes unit, on bytes in memory, when fpc is there.
if command -v fpc >/dev/null 2>&1; then
  cat >"$work/fpcround.pas" <<'PAS'
program fpcround;
{$mode objfpc}{$H+}
uses Classes, SysUtils, DateUtils;
var
  i, r, repeats: Integer;
  inputs: array of TMemoryStream;
  text, output: TMemoryStream;
  start: TDateTime;
begin
  repeats := StrToInt(ParamStr(1));
  SetLength(inputs, ParamCount - 1);
  for i := 2 to ParamCount do
  begin
    inputs[i - 2] := TMemoryStream.Create;
    inputs[i - 2].LoadFromFile(ParamStr(i));
  end;
  start := Now;
  for r := 1 to repeats do
    for i := 0 to High(inputs) do
    begin
      text := TMemoryStream.Create;
      output := TMemoryStream.Create;
      try
        inputs[i].Position := 0;
        ObjectResourceToText(inputs[i], text);
        text.Position := 0;
        ObjectTextToResource(text, output);
      finally
        text.Free;
        output.Free;
      end;
    end;
  WriteLn(FormatFloat('0.000000', MilliSecondsBetween(Now, start) / 1000.0));
end.
PAS
  if (cd "$work" && fpc -O2 fpcround.pas >"$work/fpc.log" 2>&1); then
    fp=$(for _ in $(seq "$runs"); do "$work/fpcround" "$repeat" "${files[@]}"; done | min)
    echo "fpc classes unit, conversions alone: ${fp}s, ratio fpc / ours $(ratio "$fp" "$conv_s") (goal >= 10)"
  else
    echo "fpc: the comparison program did not build (see below); column skipped"
    tail -5 "$work/fpc.log"
  fi
else
  echo "fpc: not on this machine; column skipped"
fi

# 4. MB/s of the conversions in memory, each way, over the corpus and the large form: into a
# new string each time and into one kept buffer (as a batch converts), medians of $runs.
export FORMWRIGHT_CORPUS="$corpus"
"$build/bench/codec_bench" --benchmark_filter='^BM_(Large)?(BinaryToText|TextToBinary)(Into)?$' \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true 2>/dev/null |
  awk '/_median/ { name = $1; sub(/^BM_/, "", name); sub(/_median$/, "", name)
         for (i = 1; i <= NF; ++i) if ($i ~ /^bytes_per_second=/) { v = $i; sub(/bytes_per_second=/, "", v) }
         printf "  %-22s %s\n", name, v }' | sed 's/^/in memory, MB\/s of binary: /'

# 5. The large form at 1x, 2x, 4x and 8x, each size in a process of its own: MB/s (median),
# minor page faults per conversion, the peak resident set, and the time per byte against 1x.
echo "large form (objects, bytes of binary): binary->text MB/s, faults | text->binary MB/s, faults;" \
  "first into new strings, then into a kept buffer; peak RSS MB"
base=""
for x in 1 2 4 8; do
  line=$("$build/bench/large_form" --measure $((60000 * x)) "${LARGE_REPEAT:-9}")
  read -r bytes b2t b2tf t2b t2bf kb2t kb2tf kt2b kt2bf rss <<<"$line"
  [ -z "$base" ] && base="$kb2t $kt2b"
  read -r base_b2t base_t2b <<<"$base"
  printf '  %dx (%d objects, %d bytes): new %s MB/s %s faults | %s MB/s %s faults; kept %s MB/s %s faults | %s MB/s %s faults; RSS %s MB; time per byte / 1x (kept): %s / %s\n' \
    "$x" $((60000 * x)) "$bytes" "$b2t" "$b2tf" "$t2b" "$t2bf" "$kb2t" "$kb2tf" "$kt2b" "$kt2bf" "$rss" \
    "$(ratio "$base_b2t" "$kb2t")" "$(ratio "$base_t2b" "$kt2b")"
done
