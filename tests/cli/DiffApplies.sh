#!/usr/bin/env bash
# convert --dry-run --diff over text forms with CR LF line ends, one of them with a byte
# order mark and one whose last line has no line break: the diff, given to patch -p0 and to
# git apply, must give exactly the forms the real run writes.
# Usage: DiffApplies.sh <formwright-cli> <examples folder>
# Exits 77 (skipped) when neither patch nor git is installed.
set -euo pipefail
cli=$(realpath "$1")
examples=$(realpath "$2")
command -v patch >/dev/null || command -v git >/dev/null || { echo "no patch and no git: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-diff-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cd "$work"
mkdir original
cp -R "$examples/forms"/Orders.dfm "$examples/forms/frames" original/
"$cli" totext -q --no-backup --subdirs original >/dev/null
grep -q $'\r$' original/frames/Toolbar.DFM || fail "the frame is no text form"
grep -q $'\r$' original/Orders.dfm || fail "the text form has no CR LF line ends"
# A byte order mark on one form, no break after the last line of another.
{ printf '\xef\xbb\xbf'; cat original/frames/Toolbar.DFM; } >bom && mv bom original/frames/Toolbar.DFM
printf '%s' "$(cat original/Orders.dfm)" >cut && mv cut original/Orders.dfm
[ "$(tail -c 1 original/Orders.dfm | od -An -c | tr -d ' ')" != '\n' ] || fail "Orders.dfm still ends in a line break"

rules=(--delete 'Flat =' --substring --delete 'Charset =' --no-substring --replace "Font.Name='Tahoma'")
cp -R original converted
"$cli" convert -q --no-backup converted "${rules[@]}" --subdirs || fail "convert failed"

cp -R original forms
status=0
"$cli" convert --dry-run --diff -q forms --subdirs "${rules[@]}" >run.out || status=$?
[ "$status" = 0 ] || fail "the dry run exited $status"
# The diff is everything after the list's names: the lines of the hunks and their headers.
grep -v '^forms/[^ ]*$' run.out >forms.diff
grep -q '^@@ ' forms.diff || fail "no hunk in: $(cat run.out)"
grep -q $'\r$' forms.diff || fail "the diff lost the forms' CR LF line ends"

if command -v patch >/dev/null; then
  mkdir patched && cp -R original patched/forms
  (cd patched && patch -p0 --batch --quiet <../forms.diff) || fail "patch -p0 rejected the diff"
  diff -r converted patched/forms >/dev/null || fail "patch -p0 gave other forms than the run"
fi
if command -v git >/dev/null; then
  mkdir applied && cp -R original applied/forms
  (cd applied && git init -q && git apply -p0 ../forms.diff) || fail "git apply rejected the diff"
  diff -r converted applied/forms >/dev/null || fail "git apply gave other forms than the run"
fi
echo "ok"
