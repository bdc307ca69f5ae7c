#!/usr/bin/env bash
# convert --check as a build pipeline uses it, over a copy of the example forms: it lists the
# forms that still hold a banned property and exits 1; after convert has run with the same
# rules it lists nothing and exits 0, and a second run leaves every form and backup alone.
# Usage: CheckPipeline.sh <formwright-cli> <examples folder>
set -euo pipefail
cli=$(realpath "$1")
examples=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-check-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cp -R "$examples/forms" "$work/forms"
cd "$work"
# The forms only: dialogs/Notes.dfm is a note that sits among them.
targets=(forms forms/frames forms/dialogs/About.dfm forms/dialogs/settings)
rules=(--delete 'Flat =' --substring --delete 'Charset =' --no-substring --replace "Font.Name='Tahoma'")

status=0
"$cli" convert --check "${targets[@]}" "${rules[@]}" >list.txt 2>summary.txt || status=$?
[ "$status" = 1 ] || fail "--check before the run exited $status, not 1"
sort list.txt >sorted.txt
printf '%s\n' forms/Orders.dfm forms/dialogs/About.dfm forms/dialogs/settings/Options.dfm \
  forms/frames/Toolbar.DFM | sort >expected.txt
diff -u expected.txt sorted.txt || fail "--check listed other files"
grep -qx 'Would convert: 4' summary.txt || fail "no 'Would convert: 4' in: $(cat summary.txt)"
[ ! -e forms/Orders.~df ] || fail "--check made a backup"

# The same list with NUL separators, for xargs -0.
"$cli" convert --check -z -q "${targets[@]}" "${rules[@]}" | xargs -0 -n1 echo | sort >nul.txt || true
diff -u expected.txt nul.txt || fail "-z gave another list"

# The whole tree holds a file that is no form: the check cannot answer for it.
status=0
"$cli" convert --check --subdirs forms "${rules[@]}" >/dev/null 2>err.txt || status=$?
[ "$status" = 3 ] || fail "--check over a file that is no form exited $status, not 3"
grep -q '^forms/dialogs/Notes.dfm: ' err.txt || fail "the file that is no form was not named: $(cat err.txt)"

"$cli" convert -q "${targets[@]}" "${rules[@]}" || fail "convert failed"
"$cli" totext forms/Orders.dfm | grep -q "FONT.NAME = 'Tahoma'" || fail "the replacement is not in the form"
status=0
"$cli" convert --check "${targets[@]}" "${rules[@]}" >list.txt 2>/dev/null || status=$?
[ "$status" = 0 ] || fail "--check after the run exited $status, not 0"
[ ! -s list.txt ] || fail "--check after the run listed: $(cat list.txt)"

# A second run changes nothing: every form and every backup keeps its bytes and its time.
stamp() { find forms -type f -printf '%p %T@ %s\n' | sort; }
before=$(stamp)
cp forms/Orders.~df original.~df
out=$("$cli" convert "${targets[@]}" "${rules[@]}")
[ "$(stamp)" = "$before" ] || fail "a second run touched files"
cmp -s original.~df forms/Orders.~df || fail "a second run replaced a backup"
grep -q 'Unchanged files: 4 (left alone)' <<<"$out" || fail "summary of the second run: $out"
grep -qx ' Changed files: 0' <<<"$out" || fail "the second run counted changed files: $out"
echo "ok"
