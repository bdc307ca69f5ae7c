#!/usr/bin/env bash
# A user's tree holds Main.dfm -> big.real (the user's own form). The run (as root when the
# tests run as root, the tree then belonging to another user) is made to point Main.dfm at a
# file in a folder only its owner may enter at the moment the form's bytes are read. The
# file read is the one converted, in its own folder, and the other file keeps its bytes,
# owner and mode, with no second name of it in the tree.
#   LinkSwappedAtTheRead.sh CLI SWAP_LIBRARY CORPUS_FORM
set -euo pipefail
cli=$1 swap=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-swap.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
form=$work/form.dfm
printf 'object Main: TMain\r\n  Flat = True\r\n  Caption = '"'"'Main'"'"'\r\nend\r\n' >"$work/form.txt"
"$cli" tobinary "$work/form.txt" -o "$form"

run_case() {
  local name=$1 target=$2
  shift 2
  local tree=$work/$name/tree secret=$work/$name/secret
  mkdir -p "$tree/real" "$secret"
  local real
  case $target in
    /*) real=$target ;;
    *) real=$tree/$target ;;
  esac
  cp "$form" "$real"
  chmod 644 "$real"
  ln -s "$target" "$tree/Main.dfm"
  printf 'secret\n' >"$secret/victim"
  chmod 600 "$secret/victim"
  chmod 700 "$secret"
  [ "$(id -u)" = 0 ] && chown -R -h 65534:65534 "$tree"
  local before owner
  before=$(stat -c '%i %u %g %a %h' "$secret/victim")
  owner=$(stat -c '%u %g %a' "$real")
  local status=0
  SWAP_AT_READ_OF=$(realpath "$real") SWAP_LINK=$tree/Main.dfm SWAP_TO=$secret/victim LD_PRELOAD=$swap \
    "$cli" "$@" "$tree" >"$work/$name/out" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "$name: exit $status: $(cat "$work/$name/out")"
  [ "$(cat "$secret/victim")" = secret ] || fail "$name: the other file was rewritten"
  [ "$(stat -c '%i %u %g %a %h' "$secret/victim")" = "$before" ] || fail "$name: the other file changed: $(stat -c '%i %u %g %a %h' "$secret/victim"), was $before"
  [ -L "$tree/Main.dfm" ] || fail "$name: the link was replaced"
  cmp -s "$real" "$form" && fail "$name: the file read was not converted"
  [ "$(stat -c '%u %g %a' "$real")" = "$owner" ] || fail "$name: the converted form changed its owner or mode"
  if [ -e "$tree/Main.~df" ]; then
    [ "$(stat -c %i "$tree/Main.~df")" != "$(stat -c %i "$secret/victim")" ] || fail "$name: the backup is the other file"
    cmp -s "$tree/Main.~df" "$form" || fail "$name: the backup does not hold the bytes that were read"
  fi
}

run_case backup big.real convert --delete 'Flat ='
run_case no-backup big.real convert --no-backup --delete 'Flat ='
run_case other-folder real/big.real convert --delete 'Flat ='
run_case absolute "$work/absolute-real.dfm" convert --delete 'Flat ='
run_case totext big.real totext --in-place
[ "$failures" = 0 ] || exit 1
echo "ok"
