#!/usr/bin/env bash
# Checks that every C++ file of the checkout (the *.cpp and *.h files git tracks) is laid out
# as .clang-format says. Lists each file that differs and exits 1; exits 0 when none does.
#   scripts/check-format.sh            check (CI runs this)
#   scripts/check-format.sh --apply    rewrite the files that differ, in place
#   scripts/check-format.sh --diff     check, and show what would change
# Uses clang-format 14 (Debian 12's); another version lays some constructs out otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-check}
case "$mode" in
  check | --apply | --diff) ;;
  *) echo "usage: scripts/check-format.sh [--apply|--diff]" >&2; exit 2 ;;
esac
if [ -z "${CLANG_FORMAT:-}" ]; then
  CLANG_FORMAT=$(command -v clang-format-14 || command -v clang-format || true)
fi
if [ -z "$CLANG_FORMAT" ]; then
  source scripts/deps.sh
  formwright_install_deps --lint
  CLANG_FORMAT=$(command -v clang-format-14 || command -v clang-format)
fi
case "$("$CLANG_FORMAT" --version)" in
  *"version 14."*) ;;
  *) echo "warning: $("$CLANG_FORMAT" --version) is not clang-format 14" >&2 ;;
esac

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "$mode" = --apply ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc 2>/dev/null || echo 2)" "$CLANG_FORMAT" -i --style=file
  echo "formatted ${#files[@]} files"
  exit 0
fi

# One clang-format per file, several at a time; each prints its name when it differs.
export CLANG_FORMAT
differing=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc 2>/dev/null || echo 2)" sh -c '
  "$CLANG_FORMAT" --style=file "$0" | cmp -s - "$0" || printf "%s\n" "$0"' | sort)
if [ -z "$differing" ]; then
  echo "format: all ${#files[@]} files as .clang-format says"
  exit 0
fi
count=$(printf '%s\n' "$differing" | wc -l)
echo "format: $count of ${#files[@]} files differ from .clang-format (scripts/check-format.sh --apply rewrites them):"
sed 's/^/  /' <<<"$differing"
if [ "$mode" = --diff ]; then
  for f in $differing; do
    "$CLANG_FORMAT" --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" - || true
  done
fi
exit 1
