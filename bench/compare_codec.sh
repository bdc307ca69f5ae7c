#!/usr/bin/env bash
# Byte-for-byte comparison of two builds' conversions: every file is converted to text and
# to binary by both command line programs, and the outputs (or the failure messages) must match.
#
# Usage: bench/compare_codec.sh OLD_CLI NEW_CLI FILE_OR_FOLDER...
# Prints the number of files compared and each file whose output differs; exits 1 on a difference.
set -uo pipefail
old=$1 new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=0 differ=0
while IFS= read -r -d '' f; do
  files=$((files + 1))
  for cmd in totext tobinary; do
    "$old" "$cmd" "$f" -o "$work/old" >"$work/old.err" 2>&1 || echo "failed" >>"$work/old.err"
    "$new" "$cmd" "$f" -o "$work/new" >"$work/new.err" 2>&1 || echo "failed" >>"$work/new.err"
    if ! cmp -s "$work/old.err" "$work/new.err" || { [ -e "$work/old" ] && ! cmp -s "$work/old" "$work/new"; }; then
      echo "differs ($cmd): $f"
      differ=$((differ + 1))
    fi
    rm -f "$work/old" "$work/new"
  done
done < <(find "$@" -type f -print0)
echo "$files files, $differ conversions differ"
[ "$differ" -eq 0 ]
