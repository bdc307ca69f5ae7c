#!/usr/bin/env bash
# The command-line conventions as a user meets them in a shell: each case runs the real
# program and checks its exit code and its message on standard error. Then the help, the
# manual page and the bash completion are checked against each other: every option that
# --help lists is in the manual page and is completed.
# Usage: Conventions.sh <formwright-cli> <version> <source folder>
set -euo pipefail
cli=$(realpath "$1")
version=$2
source=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-conventions-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

printf 'object Form1: TForm1\r\n  Flat = True\r\n  Tag = 1\r\nend\r\n' >Form1.txt
"$cli" tobinary Form1.txt -o Form1.dfm
mkdir forms full && cp Form1.dfm forms/ && cp Form1.dfm full/
: >empty.cfg

# expect <code> <standard error, exactly> <command...>
expect() {
  local code=$1 message=$2 status=0
  shift 2
  "$@" >out.bin 2>err.txt || status=$?
  [ "$status" = "$code" ] || fail "$* exited $status, not $code"
  [ "$(cat err.txt)" = "$message" ] || fail "$*: standard error was '$(cat err.txt)', not '$message'"
}

expect 0 "" "$cli" --version
[ "$(cat out.bin)" = "formwright-cli $version" ] || fail "--version printed '$(cat out.bin)'"

expect 0 "" "$cli" totext - <Form1.dfm
cmp -s out.bin Form1.txt || fail "totext - did not read standard input"
expect 0 "" "$cli" tobinary - -o - <Form1.txt
cmp -s out.bin Form1.dfm || fail "tobinary - -o - did not write standard output"
expect 1 "standard input: Line 1: expected 'object', 'inherited' or 'inline', found 'x'" \
  "$cli" tobinary - <<<"x"

if [ -w /dev/full ]; then
  expect 1 "standard output: cannot write: No space left on device" sh -c '"$0" totext Form1.dfm >/dev/full' "$cli"
  expect 1 "/dev/full: cannot write: No space left on device" "$cli" totext Form1.dfm -o /dev/full
  expect 1 "standard output: cannot write: No space left on device" \
    sh -c '"$0" convert --no-backup full --delete Flat >/dev/full' "$cli"
  # The check's list is its answer: a list that was lost is said, and the check is incomplete.
  expect 3 "standard output: cannot write: No space left on device" \
    sh -c '"$0" convert --check -q forms --delete Flat >/dev/full' "$cli"
fi
expect 1 "missing.dfm: Cannot open file \"missing.dfm\". No such file or directory" "$cli" totext missing.dfm

expect 2 "no-such-dir: no such file or folder" "$cli" convert no-such-dir
expect 2 "no-such-dir/*.dfm: no such folder" "$cli" convert 'no-such-dir/*.dfm'
expect 0 "no-such-dir: no such file or folder" "$cli" convert -q --check no-such-dir forms/Form1.dfm --delete Nothing
expect 2 "empty.cfg: holds no rule (its [Options] section lists none)" "$cli" convert forms --config empty.cfg
expect 2 "missing.cfg: cannot read the settings file: No such file or directory" \
  "$cli" convert forms --rules-from missing.cfg

expect 1 "" "$cli" convert --check -j 0 -q forms --delete Flat
[ "$(cat out.bin)" = "forms/Form1.dfm" ] || fail "--check -j 0 listed '$(cat out.bin)'"
expect 2 "formwright-cli: --jobs: needs a whole number of jobs, 0 (one per core) or more, not -1
Run with --help for more information." "$cli" convert -j -1 forms
expect 2 "formwright-cli: A subcommand is required
Run with --help for more information." "$cli"

# Rule options keep their order: --substring applies to the rules after it only, and each
# option takes one value, the rest being targets.
expect 0 "" "$cli" convert --check -q --delete Lat forms
expect 0 "" "$cli" convert --check -q --delete Lat --substring forms
expect 1 "" "$cli" convert --check -q --substring --delete Lat forms --no-substring --delete Nothing

# Exit codes in every command's help.
for command in totext tobinary convert rules report dict; do
  "$cli" $command --help | grep -q '^Exit codes: ' || fail "$command --help names no exit codes"
done

# Every option of every command's help: in the manual page and in the completion.
source "$source/docs/formwright-cli.bash-completion"
complete_words() {  # complete_words <words...>: what the completion offers for the last one
  COMP_WORDS=(formwright-cli "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _formwright_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
man=$(sed 's/\\-/-/g; s/\\f[BIRP]//g' "$source/docs/formwright-cli.1")
for command in "" totext tobinary convert rules report "rules list" "rules add" "rules remove" "rules tick" "rules convert" \
  "rules untick" dict "dict info" "dict export" "dict import" "dict duplicates" "dict translate"; do
  # shellcheck disable=SC2086
  options=$("$cli" $command --help | grep -E '^  -' | grep -oE -- '--?[a-zA-Z][-a-zA-Z]*' | sort -u)
  for option in $options; do
    grep -qe "$option\\b" <<<"$man" || fail "formwright-cli $command $option is not in the manual page"
    # shellcheck disable=SC2086
    complete_words $command "$option" | grep -qx -- "$option" || fail "formwright-cli $command $option is not completed"
  done
done
[ "$(complete_words conv)" = convert ] || fail "the command is not completed"
[ "$(complete_words rules ti)" = tick ] || fail "a rules command is not completed"
[ "$(complete_words dict dup)" = duplicates ] || fail "a dict command is not completed"

[ "$failures" = 0 ] || exit 1
echo ok
