#!/usr/bin/env bash
# "--version" alone and "totext FILE" / "tobinary FILE" run without building the command line
# (cli/main.cpp); each case here runs both ways, the short call and the same call spelt so
# that it goes through the parse ("--" before the file, or "--version" twice), and compares
# exit code, standard output and standard error byte for byte, and what lands on disk.
# Usage: OneFormCommands.sh <formwright-cli>
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-oneform-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

printf 'object Form1: TForm1\r\n  Caption = '"'"'Gr'"'"'#252#223'"'"'e'"'"'\r\n  Tag = 1\r\nend\r\n' >Form1.txt
"$cli" tobinary Form1.txt -o Form1.dfm
printf 'object Form1: TForm1\n  Caption = '"'"'Привет'"'"'\nend\n' >Form2.lfm
printf 'not a form at all\n' >junk.dfm
mkdir tree
cp Form1.dfm tree/A.dfm
cp Form1.txt tree/B.dfm

# same <stdin file> <short call...> -- <parsed call...>: both runs in fresh copies of the
# folder, then everything compared.
same() {
  local input=$1
  shift
  local short=() parsed=()
  while [ "$1" != "--" ]; do
    short+=("$1")
    shift
  done
  shift
  parsed=("$@")
  local k args status
  for k in short parsed; do
    rm -rf "run-$k" && mkdir "run-$k" && cp -R Form1.dfm Form1.txt Form2.lfm junk.dfm tree "run-$k/"
    if [ "$k" = short ]; then args=("${short[@]}"); else args=("${parsed[@]}"); fi
    status=0
    (cd "run-$k" && "$cli" "${args[@]}" <"$input" >../out-$k.bin 2>../err-$k.txt) || status=$?
    echo "$status" >"code-$k.txt"
  done
  cmp -s code-short.txt code-parsed.txt ||
    fail "${short[*]}: exit $(cat code-short.txt), the parsed call exits $(cat code-parsed.txt)"
  cmp -s out-short.bin out-parsed.bin || fail "${short[*]}: standard output differs from the parsed call's"
  cmp -s err-short.txt err-parsed.txt ||
    fail "${short[*]}: standard error '$(cat err-short.txt)', the parsed call's '$(cat err-parsed.txt)'"
  diff -r run-short run-parsed >/dev/null || fail "${short[*]}: the files left differ from the parsed call's"
}

same /dev/null --version -- --version --version
for command in totext tobinary; do
  for file in Form1.dfm Form1.txt Form2.lfm junk.dfm missing.dfm tree; do
    same /dev/null "$command" "$file" -- "$command" -- "$file"
  done
  same Form1.dfm "$command" - -- "$command" -- -
  same Form1.txt "$command" - -- "$command" -- -
done
[ "$(cat code-short.txt)" = 0 ] || fail "tobinary - of a text form failed: $(cat err-short.txt)"
# The short calls did run: a known output, and a failure that names the file.
"$cli" totext Form1.dfm | cmp -s - Form1.txt || fail "totext Form1.dfm did not give the text back"
status=0
"$cli" totext missing.dfm >/dev/null 2>err.txt || status=$?
[ "$status" = 1 ] && grep -q '^missing.dfm: ' err.txt || fail "totext missing.dfm: exit $status, '$(cat err.txt)'"
# An option, or more than one file, is for the parse: its messages, not the short call's.
status=0
"$cli" totext -x >/dev/null 2>err.txt || status=$?
[ "$status" = 2 ] || fail "totext -x exited $status: $(cat err.txt)"
status=0
"$cli" nosuchcommand Form1.dfm >/dev/null 2>err.txt || status=$?
[ "$status" = 2 ] || fail "an unknown command exited $status: $(cat err.txt)"

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "one-form commands: ok"
