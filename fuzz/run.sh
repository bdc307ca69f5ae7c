#!/usr/bin/env bash
# Builds the fuzz targets with clang, makes their seed corpora and runs every target for
# SECONDS (default 60), one process on one core each, FUZZ_JOBS (default 4) at a time.
# Fails when any target finds a crash, a leak, a sanitizer report, a hang or an
# out-of-memory; the input that did it is kept in <build>/fuzz-findings/<target>/.
# Usage: fuzz/run.sh [SECONDS]   (FUZZ_BUILD names the build folder, default build-fuzz;
# FUZZ_TARGETS="ini workbook" runs only those)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${FUZZ_JOBS:-4}
build=${FUZZ_BUILD:-$root/build-fuzz}
case $build in /*) ;; *) build=$root/$build ;; esac

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFORMWRIGHT_FUZZ=ON -DFORMWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets fuzz_seeds

corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
logs=$build/fuzz-logs
mkdir -p "$corpus" "$findings" "$logs"
"$root/fuzz/seeds.sh" "$build" "$corpus"

targets=()
for exe in "$build"/fuzz/*_fuzz; do
  [ -x "$exe" ] && targets+=("$(basename "$exe" _fuzz)")
done
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
fi

run_one() {
  local t=$1
  local dict=()
  [ -f "$root/fuzz/$t.dict" ] && dict=(-dict="$root/fuzz/$t.dict")
  rm -rf "$findings/$t"
  mkdir -p "$corpus/$t" "$findings/$t"
  # Hangs: one input may take at most 10 s; memory: 2 GB for the whole process.
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$t/" "${dict[@]}" "$corpus/$t" \
    >"$logs/$t.log" 2>&1 && echo 0 >"$logs/$t.rc" || echo $? >"$logs/$t.rc"
}

status=0
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "$logs/$t.rc"
  run_one "$t" &
done
wait

printf '%-14s %12s %8s %9s  %s\n' target executions seconds findings result
for t in "${targets[@]}"; do
  log=$logs/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  found=$(find "$findings/$t" -type f | wc -l)
  result=ok
  if [ "$(cat "$logs/$t.rc" 2>/dev/null || echo 1)" -ne 0 ] || [ "$found" -ne 0 ]; then
    result="FAILED (see $log)"
    status=1
  fi
  printf '%-14s %12s %8s %9s  %s\n' "$t" "${execs:-?}" "${secs:-?}" "$found" "$result"
done
exit $status
