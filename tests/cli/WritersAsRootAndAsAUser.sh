#!/usr/bin/env bash
# Every writer of formwright-cli, run as root and as an unprivileged user (nobody, through
# setpriv, when the tests run as root; else the user they run as): a read-only target is
# refused and stays as it was, a link at a backup name is replaced and never written
# through, a missing target leaves an existing backup alone, and an output that cannot be
# written whole (the file size limit standing in for a full disk) leaves the old output
# and names the file and the reason.
# Usage: WritersAsRootAndAsAUser.sh <formwright-cli>
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-writers-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
# The program runs from a folder of the test's own: the unprivileged user may not be able to
# reach the build folder (a checkout under a private folder). The dictionary commands are
# the program beside it.
mkdir "$work/bin"
cp "$cli" "$(dirname "$cli")/formwright-cli-dict" "$work/bin/"
chmod 0755 "$work/bin"
cli=$work/bin/formwright-cli

failures=0
fail() {
  echo "FAIL [$who]: $*" >&2
  failures=$((failures + 1))
}

users=()
if [ "$(id -u)" = 0 ]; then
  users+=(root)
  if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    users+=(nobody)
  elif runuser -u nobody -- true 2>/dev/null; then
    users+=(nobody-runuser)
  else
    echo "no way to run as an unprivileged user: only root's part runs" >&2
  fi
else
  users+=("$(id -un)")
fi

as_user() {
  case "$who" in
    nobody) setpriv --reuid=65534 --regid=65534 --clear-groups "$@" ;;
    nobody-runuser) runuser -u nobody -- "$@" ;;
    *) "$@" ;;
  esac
}

# run <expect: ok|fail> <stderr pattern or ""> <command...>: runs as the user in $dir.
run() {
  local expect=$1 pattern=$2
  shift 2
  local code=0
  (cd "$dir" && as_user "$@") >"$dir/.out" 2>"$dir/.err" || code=$?
  if [ "$expect" = ok ] && [ $code -ne 0 ]; then fail "$* failed: $(cat "$dir/.err")"; fi
  if [ "$expect" = fail ] && [ $code -eq 0 ]; then fail "$* succeeded"; fi
  if [ -n "$pattern" ] && ! grep -qF -- "$pattern" "$dir/.err"; then
    fail "$*: expected \"$pattern\" in: $(cat "$dir/.err")"
  fi
  return 0
}

same() {  # same <file> <expected line> <what>
  if ! printf '%s\n' "$2" | cmp -s - "$1"; then fail "$3: $1 changed"; fi
}

form() {  # form <n> <extra lines>
  printf 'object Form%s: TForm%s\r\n  Left = %s\r\n  OldCreateOrder = False\r\n' "$1" "$1" "$1"
  printf '%b' "$2"
  printf '  Tag = 1\r\nend\r\n'
}
big=""
for i in $(seq 1 200); do big+="  Hint$i = 'a hint that takes some room in the form $i'\r\n"; done

for who in "${users[@]}"; do
  dir="$work/$who"
  mkdir -p "$dir"
  form 1 "" >"$dir/small.txt"
  form 2 "$big" >"$dir/big.txt"
  printf -- '-English:>Open\r\n-German:>Offnen\r\n\r\n' >"$dir/in.txt"
  printf -- '-English:>Close\r\n\r\n' >"$dir/more.txt"
  printf 'secret\n' >"$dir/secret"
  chmod 0600 "$dir/secret"
  [ "$who" = root ] || chown -R 65534:65534 "$dir" 2>/dev/null || true
  # The secret stays root's: a link to it at a backup name must not be written through.
  [ "$(id -u)" = 0 ] && chown 0:0 "$dir/secret"
  run ok "" "$cli" tobinary small.txt -o small.dfm
  run ok "" "$cli" dict import d.lgf in.txt --create

  # Read-only targets: refused for every user, root included, and left as they were.
  cp "$dir/d.lgf" "$dir/ro.lgf"
  chmod 0444 "$dir/ro.lgf"
  before=$(od -c "$dir/ro.lgf")
  run fail "Permission denied" "$cli" dict import ro.lgf more.txt
  [ "$(od -c "$dir/ro.lgf")" = "$before" ] || fail "dict import replaced a read-only dictionary"
  [ -e "$dir/ro.~lgf" ] && fail "dict import made a backup of a read-only dictionary it refused"
  for out in out.txt out.csv out.lgf; do
    printf 'old export\n' >"$dir/$out"
    chmod 0444 "$dir/$out"
    [ "$who" = root ] || chown 65534:65534 "$dir/$out" 2>/dev/null || true
    extra=()
    [ "$out" = out.lgf ] && extra=(--wide)
    run fail "Permission denied" "$cli" dict export d.lgf "$out" "${extra[@]}"
    same "$dir/$out" "old export" "dict export onto a read-only $out"
  done
  for command in totext tobinary; do
    printf 'old output\n' >"$dir/ro.$command"
    chmod 0444 "$dir/ro.$command"
    [ "$who" = root ] || chown 65534:65534 "$dir/ro.$command" 2>/dev/null || true
    input=small.dfm
    [ $command = tobinary ] && input=small.txt
    run fail "ro.$command: cannot write: Permission denied" "$cli" $command $input -o ro.$command
    same "$dir/ro.$command" "old output" "$command -o onto a read-only file"
  done

  # Links at backup names are replaced by the backup; what they point to stays.
  ln -sf "$dir/secret" "$dir/d.~lgf"
  old=$(od -c "$dir/d.lgf")
  run ok "" "$cli" dict import d.lgf more.txt
  [ -L "$dir/d.~lgf" ] && fail "the link at the dictionary's backup name is still a link"
  [ "$(od -c "$dir/d.~lgf")" = "$old" ] || fail "the dictionary's backup does not hold the old dictionary"
  [ "$(id -u)" = 0 ] && same "$dir/secret" "secret" "dict import through a link at the backup name"
  ln -sf "$dir/nowhere" "$dir/d.~lgf"
  run ok "" "$cli" dict import d.lgf more.txt
  [ -e "$dir/nowhere" ] && fail "dict import made a file where a dangling backup link points"
  mkdir -p "$dir/forms"
  cp "$dir/small.dfm" "$dir/forms/A.dfm"
  ln -sf "$dir/secret" "$dir/forms/A.~df"
  [ "$who" = root ] || chown -R 65534:65534 "$dir/forms" 2>/dev/null || true
  printf '[Options]\r\n0=Old|OLDCREATEORDER =\r\n[Checked]\r\n0=1\r\n[Action]\r\n0=1\r\n' >"$dir/Convert.cfg"
  run ok "" "$cli" convert -q --config Convert.cfg forms
  [ -L "$dir/forms/A.~df" ] && fail "the link at the form's backup name is still a link"
  cmp -s "$dir/small.dfm" "$dir/forms/A.~df" || fail "the form's backup does not hold the old form"
  [ "$(id -u)" = 0 ] && same "$dir/secret" "secret" "convert through a link at the backup name"

  # No old target: an existing backup stays as it is.
  printf 'mine\n' >"$dir/new.~lgf"
  printf 'mine too\n' >"$dir/fresh.~txt"
  [ "$who" = root ] || chown 65534:65534 "$dir/new.~lgf" "$dir/fresh.~txt" 2>/dev/null || true
  run ok "" "$cli" dict import new.lgf more.txt --create
  same "$dir/new.~lgf" "mine" "dict import --create without an old dictionary"
  run ok "" "$cli" dict export d.lgf fresh.txt
  same "$dir/fresh.~txt" "mine too" "dict export without an old export"

  # An output that cannot be written whole leaves the old one and says which and why.
  for command in totext tobinary; do
    input=big.dfm
    [ $command = tobinary ] && input=big.txt
    [ -e "$dir/big.dfm" ] || run ok "" "$cli" tobinary big.txt -o big.dfm
    printf 'old output\n' >"$dir/out.$command"
    [ "$who" = root ] || chown 65534:65534 "$dir/out.$command" 2>/dev/null || true
    run fail "out.$command: cannot write: File too large" \
      bash -c 'trap "" XFSZ; ulimit -f 4; exec "$@"' limit "$cli" $command $input -o out.$command
    same "$dir/out.$command" "old output" "$command -o that ran out of room"
  done

  leftovers=$(find "$dir" -name '.*.fw-*.tmp' | wc -l)
  [ "$leftovers" = 0 ] || fail "$leftovers staging files left"
done

[ $failures -eq 0 ] || exit 1
echo "writers hold for: ${users[*]}"
