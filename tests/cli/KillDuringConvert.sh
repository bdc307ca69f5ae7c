#!/usr/bin/env bash
# Kills "formwright-cli convert" at random moments over a tree of forms and checks that
# every form then holds either its old bytes or the bytes a whole run gives it, and that
# every backup that exists holds the old bytes whole. Half of the kills wait until the
# run has put its first backup in place, so they land in the middle of the run; the other
# half come after a random pause. Every third round a second run over the same tree runs
# beside the killed one and is let finish: every form then holds its new bytes, and every
# backup still the old ones (two runs must never both take a form's old bytes as theirs).
# The killed run's jobs go round a table: one job (its batches put in place behind it by the
# commit thread) and several (a commit thread each), so kills land in a flush that overlaps
# the preparation of the next batch with either.
# Usage: KillDuringConvert.sh <formwright-cli> [rounds]
set -euo pipefail
cli=$1
rounds=${2:-16}
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-kill-XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A handful of forms: small and large, one that no rule touches, one the converter
# refuses (the last property before the root's end is deleted).
form() {  # form <n> <extra lines>
  printf 'object Form%s: TForm%s\r\n  Left = %s\r\n  Caption = '\''Form %s'\''\r\n' "$1" "$1" "$1" "$1"
  printf '  Font.Charset = DEFAULT_CHARSET\r\n  OldCreateOrder = False\r\n'
  printf '%b' "$2"
  printf '  Tag = 1\r\n  object Button1: TButton\r\n    Flat = True\r\n    Caption = '\''OK'\''\r\n  end\r\nend\r\n'
}
big=""
for i in $(seq 1 400); do big+="  Hint$i = 'a hint that takes some room in the form $i'\r\n"; done
mkdir -p "$work/forms"
form 1 "" >"$work/forms/v1.txt"
form 2 "  HotTrack = True\r\n" >"$work/forms/v2.txt"
form 3 "$big" >"$work/forms/v3.txt"
printf 'object Plain: TForm\r\n  Left = 1\r\nend\r\n' >"$work/forms/v4.txt"
printf 'object Last: TForm\r\n  Left = 1\r\n  Flat = True\r\nend\r\n' >"$work/forms/v5.txt"
for v in 1 2 3 4 5; do
  "$cli" tobinary "$work/forms/v$v.txt" -o "$work/forms/v$v.dfm"
done

cat >"$work/Convert.cfg" <<'EOF'
[Options]
0=Flat|FLAT =
1=Charset|CHARSET =
2=Hot|HOTTRACK =
3=Order|OLDCREATEORDER =
[Checked]
0=1
1=1
2=1
3=1
[IncludeSubString]
0=1
1=0
2=0
3=0
[Action]
0=1
1=1
2=1
3=1
EOF

# The tree: 6 folders of 40 forms each (half of them one folder deeper), the variants in turn.
orig=$work/orig
n=0
for d in $(seq 1 6); do
  mkdir -p "$orig/dir$d/sub"
  for f in $(seq 1 40); do
    v=$((n % 5 + 1))
    case $((f % 2)) in 0) place=dir$d ;; *) place=dir$d/sub ;; esac
    cp "$work/forms/v$v.dfm" "$orig/$place/Form$f.dfm"
    n=$((n + 1))
  done
done

convert() {  # convert <tree>
  "$cli" convert --config "$work/Convert.cfg" --subdirs -q -j 4 "$1"
}

# Hashes of every form and backup of a tree, as "path hash" lines into an array.
declare -A old new got
hashes() {  # hashes <tree> <array name>
  local -n into=$2
  into=()
  local h f
  while read -r h f; do into[$f]=$h; done < <(cd "$1" && find . -type f \( -name '*.dfm' -o -name '*.~df' \) -print0 |
    xargs -0 sha1sum)
}

hashes "$orig" old
total=${#old[@]}

# The whole run gives each form its new bytes (the refused variant keeps its old ones) and
# a backup holding the old bytes to every form it changes.
cp -a "$orig" "$work/ref"
start=$(date +%s%N)
convert "$work/ref" >/dev/null 2>&1 || true
runtime_ms=$((($(date +%s%N) - start) / 1000000 + 1))
hashes "$work/ref" new
changed=0
for f in "${!old[@]}"; do
  [ "${new[$f]}" = "${old[$f]}" ] && continue
  changed=$((changed + 1))
  [ "${new[${f%???}~df]:-}" = "${old[$f]}" ] || fail "the reference backup of $f is not its old bytes"
done
[ "$changed" -gt 0 ] && [ "$changed" -lt "$total" ] || fail "the reference run changed $changed of $total forms"

killedJobs=(4 1 4 2)
mid=0
for round in $(seq 1 "$rounds"); do
  jobs=${killedJobs[round % ${#killedJobs[@]}]}
  run=$work/run
  rm -rf "$run"
  cp -a "$orig" "$run"
  # The program itself in the background, not a shell around it, so the kill reaches it.
  "$cli" convert --config "$work/Convert.cfg" --subdirs -q -j "$jobs" "$run" >/dev/null 2>&1 &
  pid=$!
  second=
  if [ $((round % 3)) -eq 0 ]; then
    "$cli" convert --config "$work/Convert.cfg" --subdirs -q -j 3 "$run" >/dev/null 2>"$work/second.err" &
    second=$!
  fi
  if [ $((round % 2)) -eq 0 ]; then
    # Until the first backup is in place (or the run is over); globbing needs no process.
    while kill -0 "$pid" 2>/dev/null && ! compgen -G "$run/dir*/*.~df" >/dev/null &&
      ! compgen -G "$run/dir*/sub/*.~df" >/dev/null; do :; done
  else
    ms=$((RANDOM % runtime_ms))
    sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -n "$second" ]; then wait "$second" 2>/dev/null || true; fi

  hashes "$run" got
  before=0
  after=0
  for f in "${!old[@]}"; do
    case ${got[$f]:-missing} in
      "${old[$f]}") [ "${new[$f]}" = "${old[$f]}" ] || before=$((before + 1)) ;;
      "${new[$f]}") after=$((after + 1)) ;;
      *) fail "round $round: $f is neither its old nor its new form" ;;
    esac
    b=${f%???}~df
    if [ -n "${got[$b]:-}" ] && [ "${got[$b]}" != "${old[$f]}" ]; then
      fail "round $round: the backup of $f is not whole"
    fi
  done
  # Anything else left in the tree is a staged temporary file, hidden from every mask.
  stray=$(cd "$run" && find . -type f ! -name '*.dfm' ! -name '*.~df' ! -name '.*.tmp' | head -1)
  [ -z "$stray" ] || fail "round $round: unexpected file $stray"
  if [ -n "$second" ]; then
    [ "$before" -eq 0 ] || fail "round $round: the second run left $before forms unconverted: $(head -5 "$work/second.err")"
    for f in "${!old[@]}"; do
      [ "${new[$f]}" = "${old[$f]}" ] && continue
      [ "${got[${f%???}~df]:-}" = "${old[$f]}" ] || fail "round $round: after two runs the backup of $f is not its old bytes"
    done
    echo "round $round, two runs at once: $after converted, every backup holds the old bytes"
    continue
  fi
  [ "$before" -gt 0 ] && [ "$after" -gt 0 ] && mid=$((mid + 1))
  echo "round $round, -j $jobs: $after converted, $before not yet, of $changed forms the run changes ($total in all)"
done
echo "$mid of $rounds kills landed in the middle of a run (a whole run takes $runtime_ms ms)"
