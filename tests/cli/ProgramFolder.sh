#!/usr/bin/env bash
# Runs a copy of formwright-cli from a folder of its own, as its users meet it.
#   installed: the copy lies in a read-only folder with its own Convert.cfg holding one
#     "Delete Left" rule, and runs as an unprivileged user (nobody when the tests run as
#     root): "convert" without rules refuses (the installed file is never read unasked) and
#     leaves the form alone; with --config naming that file, Left goes and Font.Charset stays.
#   switches: arguments spelled like the localiser's debug switches ("-LRDEBUG" as a file
#     name) turn no debug log on.
# Usage: ProgramFolder.sh <formwright-cli> installed|switches
# Exit 77 (skipped) when the tests run as root and no way to drop to another user exists.
set -euo pipefail
cli=$1
case_name=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-folder-XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/bin" "$work/forms" "$work/config"
cp "$cli" "$work/bin/formwright-cli"
# The dictionary commands are the program beside it.
cp "$(dirname "$cli")/formwright-cli-dict" "$work/bin/"
prog=$work/bin/formwright-cli

# as_user <command...>: runs the command as an unprivileged user with its own per-user folder.
as_user() {
  if [ "$(id -u)" -ne 0 ]; then
    XDG_CONFIG_HOME=$work/config HOME=$work/config "$@"
  elif setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups env XDG_CONFIG_HOME="$work/config" HOME="$work/config" "$@"
  elif runuser -u nobody -- true 2>/dev/null; then
    runuser -u nobody -- env XDG_CONFIG_HOME="$work/config" HOME="$work/config" "$@"
  else
    echo "SKIP: no unprivileged user to run as" >&2
    exit 77
  fi
}
give_away() {  # the unprivileged user owns what it must write
  if [ "$(id -u)" -eq 0 ]; then chown -R nobody:nogroup "$@"; fi
}

case $case_name in
installed)
  printf 'object A: TA\r\n  Left = 4\r\n  Font.Charset = DEFAULT_CHARSET\r\n  Tag = 1\r\nend\r\n' >"$work/forms/A.txt"
  "$prog" tobinary "$work/forms/A.txt" -o "$work/forms/A.dfm"
  printf '[Options]\r\n0=Delete Left|LEFT =\r\n[Checked]\r\n0=1\r\n[Action]\r\n0=1\r\n' >"$work/bin/Convert.cfg"
  cp "$work/bin/Convert.cfg" "$work/installed.cfg"
  give_away "$work/forms" "$work/config"
  chmod 555 "$work/bin"
  if as_user test -w "$work/bin"; then fail "the program's folder can be written"; fi
  before=$(cksum <"$work/forms/A.dfm")
  code=0
  as_user "$prog" convert --quiet "$work/forms/A.dfm" 2>"$work/refused.txt" || code=$?
  [ "$code" -eq 2 ] || fail "convert without rules exited $code, not 2"
  grep -q "no rules" "$work/refused.txt" || fail "convert without rules said: $(cat "$work/refused.txt")"
  [ "$(cksum <"$work/forms/A.dfm")" = "$before" ] || fail "convert without rules changed the form"
  as_user "$prog" convert --quiet --config "$work/bin/Convert.cfg" "$work/forms/A.dfm" || fail "convert failed"
  text=$("$prog" totext "$work/forms/A.dfm")
  if grep -q 'Left =' <<<"$text"; then fail "Left was kept: $text"; fi
  grep -q 'Font.Charset = DEFAULT_CHARSET' <<<"$text" || fail "Font.Charset was deleted: $text"
  cmp -s "$work/bin/Convert.cfg" "$work/installed.cfg" || fail "the installed settings changed"
  if [ -e "$work/config/formwright/Convert.cfg" ]; then fail "convert wrote per-user settings"; fi
  ;;
switches)
  printf -- '-English:>Open\r\n-German:>Offnen\r\n\r\n' >"$work/in.txt"
  "$prog" dict import --create "$work/-LRDEBUG" "$work/in.txt" >/dev/null
  cd "$work"
  export XDG_CONFIG_HOME=$work/config
  # A word the dictionary lacks: in debug mode it would be logged.
  if "$prog" dict translate --from English --to German -- -LRDEBUG Missing >/dev/null 2>&1; then
    fail "a missing word was translated"
  fi
  [ "$("$prog" dict translate --from English --to German -- -LRDEBUG Open)" = "Offnen" ] ||
    fail "the dictionary named -LRDEBUG was not read"
  if [ -e "$work/bin/LRDebug.log" ] || [ -e "$work/config/formwright/LRDebug.log" ]; then
    fail "a debug log was written"
  fi
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
