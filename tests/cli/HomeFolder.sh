#!/usr/bin/env bash
# Where the program looks for the per-user settings, with $HOME set and unset: $HOME first,
# else the user database, and a user the passwd file does not list (with no $HOME) gets the
# settings beside the program instead of a crash (a static program must not load the C
# library's other user-database modules). The program is a copy in a folder of its own with
# a Convert.cfg beside it; `rules list` shows which settings file it read.
# Usage: HomeFolder.sh <formwright-cli>
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-home-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# settings <file> <title>: one ticked delete rule of that title.
settings() {
  mkdir -p "$(dirname "$1")"
  printf '[Options]\r\n0=%s|FLAT =\r\n\r\n[Checked]\r\n0=1\r\n\r\n[IncludeSubString]\r\n0=1\r\n\r\n[Action]\r\n0=1\r\n' "$2" >"$1"
}
mkdir bin
cp "$cli" bin/formwright-cli
settings bin/Convert.cfg "Beside the program"
settings home/.config/formwright/Convert.cfg "In the home folder"
chmod -R a+rX "$work"

# listed <title> <command...>: the command lists the rule of that title, and exits 0.
listed() {
  local title=$1 status=0
  shift
  "$@" >out.txt 2>err.txt || status=$?
  [ "$status" = 0 ] || fail "$* exited $status: $(cat err.txt)"
  grep -q "	$title	" out.txt || fail "$* did not read the settings '$title': $(cat out.txt)"
}

listed "In the home folder" env -u XDG_CONFIG_HOME HOME="$work/home" bin/formwright-cli rules list
# An empty $HOME counts as none: the user database says where home is.
mine=$(getent passwd "$(id -u)" | cut -d: -f6) || mine=""
if [ -n "$mine" ] && [ ! -e "$mine/.config/formwright/Convert.cfg" ]; then
  listed "Beside the program" env -u XDG_CONFIG_HOME HOME= bin/formwright-cli rules list
  listed "Beside the program" env -u XDG_CONFIG_HOME -u HOME bin/formwright-cli rules list
fi
# A user the passwd file does not know, with no $HOME (root changes to one).
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  uid=54321
  while getent passwd "$uid" >/dev/null; do uid=$((uid + 1)); done
  if [ ! -e /tmp/.config/formwright/Convert.cfg ]; then
    listed "Beside the program" setpriv --reuid="$uid" --regid="$uid" --clear-groups \
      env -u XDG_CONFIG_HOME -u HOME bin/formwright-cli rules list
  fi
  listed "In the home folder" setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env -u XDG_CONFIG_HOME HOME="$work/home" bin/formwright-cli rules list
fi

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "home folder: ok"
