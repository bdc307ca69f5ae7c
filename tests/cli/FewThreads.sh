#!/usr/bin/env bash
# "convert -j 50" where the system gives the user only a few processes (the limit of
# processes counts threads): the run goes on with the threads it could make, converts every
# form, leaves no staging file and prints its summary. Runs as an unprivileged user (the
# limit does not hold for root): nobody through setpriv or runuser when the tests run as
# root, else the user they run as. Exit 77 (skipped) where no such user can be had.
# Usage: FewThreads.sh <formwright-cli>
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-threads-XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
# The program runs from a folder of the test's own: the unprivileged user may not be able to
# reach the build folder (a checkout under a private folder). The dictionary commands are
# the program beside it.
mkdir "$work/bin"
cp "$cli" "$(dirname "$cli")/formwright-cli-dict" "$work/bin/"
chmod 0755 "$work/bin"
cli=$work/bin/formwright-cli

if [ "$(id -u)" = 0 ]; then
  if setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
  elif runuser -u nobody -- true 2>/dev/null; then
    as_user() { runuser -u nobody -- "$@"; }
  else
    echo "no way to run as an unprivileged user" >&2
    exit 77
  fi
  owner=65534:65534
else
  as_user() { "$@"; }
  owner=
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for i in $(seq 1 120); do
  mkdir -p "$work/tree/d$((i % 6))"
  printf 'object F%s: TForm\r\n  Left = %s\r\n  Flat = True\r\n  Tag = 1\r\nend\r\n' "$i" "$i" >"$work/f.txt"
  "$cli" tobinary "$work/f.txt" -o "$work/tree/d$((i % 6))/F$i.dfm"
done
[ -z "$owner" ] || chown -R "$owner" "$work/tree"
cat >"$work/Convert.cfg" <<'CFG'
[Options]
0=Flat|FLAT =
[Checked]
0=1
[IncludeSubString]
0=0
[Action]
0=1
CFG
chmod 0644 "$work/Convert.cfg"

# The processes the user runs already count against the limit: a few more than those.
user_procs=$(as_user sh -c 'ps -u "$(id -u)" -L --no-headers 2>/dev/null | wc -l' || echo 0)
for extra in 1 3; do
  rm -rf "$work/run"
  cp -a "$work/tree" "$work/run"
  limit=$((user_procs + extra))
  code=0
  as_user prlimit --nproc="$limit" "$cli" convert "$work/run" --subdirs -j 50 --config "$work/Convert.cfg" \
    >"$work/out" 2>"$work/err" || code=$?
  [ "$code" = 0 ] || fail "limit $limit: exit $code: $(head -5 "$work/err")"
  grep -q "Convert files: 120" "$work/out" || fail "limit $limit: no summary of 120 files: $(cat "$work/out")"
  left=$(find "$work/run" -name '*.tmp' | wc -l)
  [ "$left" = 0 ] || fail "limit $limit: $left staging files left"
  for f in "$work/run"/d*/F*.dfm; do
    "$cli" totext "$f" | grep -q "Flat" && fail "limit $limit: $f still holds the property the rule deletes"
  done
  echo "limit of $limit processes: 120 forms converted"
done
