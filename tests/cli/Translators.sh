#!/usr/bin/env bash
# The translators' formats through the real program and the translators' own tools: PO files
# that gettext checks and merges, XLIFF files through translate-toolkit and back, and the
# workflow from the example forms to a German dictionary. Exits 77 (skipped) when gettext or
# translate-toolkit is not installed (scripts/deps.sh installs both).
# Usage: Translators.sh <formwright-cli> <examples folder>
set -euo pipefail
cli=$(realpath "$1")
examples=$(realpath "$2")
for tool in msgfmt msgmerge msginit msgen msgfilter xliff2po po2xliff; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-translators-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
translation() {  # dictionary word column
  "$cli" dict translate "$1" "$2" --from English --to "$3" 2>/dev/null || true
}

# A dictionary with a shared text (two entries), a line break and a remark.
printf '%s\r\n' '-English:>Open' '-German:>Öffnen' '-Note:>menu item' '' \
  '-English:>Open' '-German:>Aufmachen' '-Note:>the door' '' \
  '-English:>Two¶¶lines' '-German:>Zwei¶¶Zeilen' '' \
  '-English:>Save' '-German:>Speichern' '' \
  '-English:>Close' '' >v1.txt
"$cli" dict import v1.lgf v1.txt --create >/dev/null

# gettext accepts what we write, translation and template alike.
"$cli" dict export v1.lgf de.po --language German
"$cli" dict export v1.lgf v1.pot
msgfmt --check --output-file=/dev/null de.po || fail "msgfmt refuses de.po"
msgfmt --check --output-file=/dev/null v1.pot || fail "msgfmt refuses v1.pot"
[ "$(grep -c '^msgctxt' de.po)" = 2 ] || fail "msgctxt on other messages than the shared text"

# A newer template merged into the older translation keeps the translations, and a
# dictionary of the new texts gets them back from it.
printf '%s\r\n' '-English:>Open' '' '-English:>Open' '' '-English:>Two¶¶lines' '' '-English:>Save' '' \
  '-English:>Close' '' '-English:>Print' '' >v2.txt
"$cli" dict import v2.lgf v2.txt --create >/dev/null
"$cli" dict export v2.lgf v2.pot
msgmerge --quiet --no-fuzzy-matching de.po v2.pot -o merged.po
msgfmt --check --output-file=/dev/null merged.po || fail "msgfmt refuses the merged file"
"$cli" dict import v2.lgf merged.po --update --create >out.txt
grep -q 'v2.lgf: 0 added, 4 updated, 2 unchanged, 6 in all' out.txt || fail "import of the merge said: $(cat out.txt)"
[ "$(translation v2.lgf Save German)" = Speichern ] || fail "Save lost its translation"
[ "$(translation v2.lgf 'Print' German)" = Print ] || fail "Print got a translation"
"$cli" dict export v2.lgf v2.txt --by-language German
grep -q -- '-German:>Aufmachen' v2.txt || fail "the second Open lost its own translation"

# A fuzzy message is skipped and counted.
sed 's/^msgid "Save"$/#, fuzzy\nmsgid "Save"/' merged.po >fuzzy.po
"$cli" dict import v2.lgf fuzzy.po --update >out.txt
grep -q 'fuzzy.po: 1 fuzzy messages skipped' out.txt || fail "no fuzzy count in: $(cat out.txt)"

# XLIFF through translate-toolkit and back carries the same messages.
"$cli" dict export v1.lgf de.xlf --language German
xliff2po de.xlf rt.po >/dev/null 2>&1 || fail "xliff2po refuses de.xlf"
po2xliff rt.po rt.xlf >/dev/null 2>&1 || fail "po2xliff refuses the converted file"
"$cli" dict import direct.lgf de.xlf --create >/dev/null
"$cli" dict import round.lgf rt.xlf --create --language German >/dev/null
"$cli" dict export direct.lgf direct.txt
"$cli" dict export round.lgf round.txt
diff -u <(grep -E '^-(English|German):' direct.txt) <(grep -E '^-(English|German):' round.txt) ||
  fail "the XLIFF round trip changed the messages"

# The workflow: extract the example forms, a German PO file, translated by a filter,
# imported with --update; the forms' texts then translate into German.
cp -R "$examples/forms" forms
status=0
"$cli" dict extract forms.lgf forms --subdirs --create >extract.txt 2>extract.err || status=$?
[ "$status" = 1 ] || fail "extract exited $status (dialogs/Notes.dfm is no form)"
grep -q 'Notes.dfm: ' extract.err || fail "Notes.dfm not named: $(cat extract.err)"
grep -q 'forms/Orders.dfm: 6 found, 6 new, 0 already there' extract.txt || fail "extract said: $(cat extract.txt)"
"$cli" dict extract forms.lgf forms/Orders.dfm --obsolete >again.txt
grep -q 'forms/Orders.dfm: 6 found, 0 new, 6 already there' again.txt || fail "second extract said: $(cat again.txt)"
grep -qx 'obsolete: Options' again.txt || fail "--obsolete did not list Options: $(cat again.txt)"
"$cli" dict export forms.lgf forms-de.po --language German
msgen forms-de.po -o forms-de.po
msgfilter --keep-header -i forms-de.po -o forms-de.po sed -e 's/^/DE /'
"$cli" dict import forms.lgf forms-de.po --update --create >/dev/null
[ "$(translation forms.lgf '&Print' German)" = 'DE &Print' ] || fail "&Print did not translate"
[ "$(translation forms.lgf 'Orders' German)" = 'DE Orders' ] || fail "the window caption did not translate"
echo "ok"
