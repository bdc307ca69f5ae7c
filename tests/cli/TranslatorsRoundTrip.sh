#!/usr/bin/env bash
# The translators' round trip as a localisation engineer checks it, with gettext,
# translate-toolkit, Qt's lconvert and xmllint: nothing turned into "?" without a word, drafts
# kept drafts, contexts and plurals kept or refused, the update cycle (a changed text fuzzy
# with its old translation, dead ones pruned), references, stable headers, Qt .ts files,
# formats by content, hostile files; then every corpus form through all of it when a corpus
# is there (FORMWRIGHT_CORPUS, else the folder given). Exits 77 (skipped) when a tool is
# missing (scripts/deps.sh installs them).
# Usage: TranslatorsRoundTrip.sh <formwright-cli> [corpus folder]
set -euo pipefail
cli=$(realpath "$1")
corpus=${FORMWRIGHT_CORPUS:-${2:-}}
lconvert=$(command -v lconvert || true)
[ -n "$lconvert" ] || lconvert=/usr/lib/qt6/bin/lconvert
[ -x "$lconvert" ] || { echo "SKIP: lconvert is not installed"; exit 77; }
for tool in msgfmt msgmerge msgen pofilter xliff2po po2xliff xmllint python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-roundtrip-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"
unset FORMWRIGHT_CODEPAGE SOURCE_DATE_EPOCH
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# run NAME EXPECTED-EXIT COMMAND...: the command's exit code must be the one expected; its
# output goes to NAME.out and NAME.err.
run() {
  local name=$1 expected=$2 status=0
  shift 2
  "$@" >"$name.out" 2>"$name.err" || status=$?
  [ "$status" = "$expected" ] ||
    fail "$name: exit $status, not $expected: $(cat "$name.out" "$name.err")"
}
has() { grep -q -- "$2" "$1.out" "$1.err" || fail "$1 does not say \"$2\": $(cat "$1.out" "$1.err")"; }
translation() { "$cli" dict translate "$1" "$2" --from "$3" --to "$4" 2>/dev/null || true; }
po_header() {  # LANGUAGE
  printf 'msgid ""\nmsgstr ""\n"Language: %s\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n' "$1"
}

# ---- 1. What the code page cannot hold is refused, naming text and column; --lossy counts.
{ po_header ru; printf 'msgid "Open"\nmsgstr "Русский"\n'; } >ru.po
run ru 1 "$cli" dict import r.lgf ru.po --create
has ru 'The text "Русский" of column Russian holds "Р", which code page 1252 cannot hold'
has ru 'r.lgf: not saved'
[ ! -e r.lgf ] || fail "a refused import saved the dictionary"
printf '%s\r\n' '-English:>Open' '-Russian:>Open (kept)' '' >r.txt
"$cli" dict import r.lgf r.txt --create >/dev/null
run ru-update 1 "$cli" dict import r.lgf ru.po --update
[ "$(translation r.lgf Open English Russian)" = 'Open (kept)' ] || fail "--update overwrote a translation"
run ru-lossy 0 "$cli" dict import r.lgf ru.po --update --lossy
has ru-lossy 'ru.po: 1 texts with characters the code page cannot hold, stored with "?"'
printf '<?xml version="1.0" encoding="UTF-8"?>\n<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="x" datatype="plaintext" source-language="en" target-language="de"><body><trans-unit id="a"><source>Open</source><target>\xff\xfe</target></trans-unit></body></file></xliff>\n' >bad.xlf
run bad-utf8 1 "$cli" dict import b.lgf bad.xlf --create
has bad-utf8 'which is not UTF-8'
mkdir -p cyr
printf "object Form1: TForm1\r\n  Caption = #1056#1091#1089\r\n  object Label1: TLabel\r\n    Caption = 'Plain'\r\n  end\r\nend\r\n" >cyr/F.dfm
run extract-cyr 1 "$cli" dict extract c.lgf cyr --create
has extract-cyr 'holds "Р", which code page 1252 cannot hold'
run extract-cyr-lossy 0 "$cli" dict extract c.lgf cyr --create --lossy
has extract-cyr-lossy 'cyr/F.dfm: 1 texts with characters the code page cannot hold, stored with "?"'
# The same form in the code page that holds it: no "?" at all.
rm -f c.lgf c.~lgf
FORMWRIGHT_CODEPAGE=1251 "$cli" dict extract c.lgf cyr --create >/dev/null
FORMWRIGHT_CODEPAGE=1251 "$cli" dict export c.lgf c.pot
grep -q '^msgid "Рус"$' c.pot || fail "the Cyrillic caption did not come through: $(cat c.pot)"

# ---- 2. Pages with combining marks hold their letters; "he" is Hebrew.
{ po_header he; printf 'msgid "Open"\nmsgstr "פתח"\n'; } >he.po
FORMWRIGHT_CODEPAGE=1255 "$cli" dict import h.lgf he.po --create >/dev/null
[ "$(FORMWRIGHT_CODEPAGE=1255 translation h.lgf Open English Hebrew)" = 'פתח' ] ||
  fail "the Hebrew translation did not survive code page 1255"
{ po_header vi; printf 'msgid "Open"\nmsgstr "Đăng ơư"\n'; } >vi.po
FORMWRIGHT_CODEPAGE=1258 "$cli" dict import v.lgf vi.po --create --lossy >vi.out
! grep -q 'stored with' vi.out || fail "code page 1258 lost Vietnamese letters: $(cat vi.out)"
[ "$(FORMWRIGHT_CODEPAGE=1258 translation v.lgf Open English Vietnamese)" = 'Đăng ơư' ] ||
  fail "the Vietnamese translation did not survive code page 1258"

# ---- 3. Drafts stay drafts: msgmerge's fuzzy through po2xliff, state="new", a target that
# is the source under needs-translation.
printf '%s\r\n' '-English:>Open' '-German:>Öffnen' '' '-English:>Save' '-German:>Speichern' '' >m.txt
"$cli" dict import m1.lgf m.txt --create >/dev/null
{ po_header de; printf '#, fuzzy\nmsgid "Open"\nmsgstr "Stale"\n\n#, fuzzy\nmsgid "Save"\nmsgstr "Old"\n'; } >fuzzy.po
po2xliff fuzzy.po merged.xlf >/dev/null 2>&1
grep -q 'approved="no"' merged.xlf || fail "po2xliff wrote no draft mark: $(cat merged.xlf)"
run drafts 0 "$cli" dict import m1.lgf merged.xlf --update --language German
has drafts 'merged.xlf: 2 fuzzy messages skipped'
has drafts '0 added, 0 updated'
[ "$(translation m1.lgf Open English German)" = 'Öffnen' ] || fail "a draft went live"
cat >states.xlf <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="x" datatype="plaintext" source-language="en" target-language="de"><body>
<trans-unit id="a"><source>Open</source><target state="new">Neu</target></trans-unit>
<trans-unit id="b"><source>Save</source><target state="needs-translation">Save</target></trans-unit>
</body></file></xliff>
EOF
run states 0 "$cli" dict import m1.lgf states.xlf --update
has states 'states.xlf: 2 fuzzy messages skipped'
[ "$(translation m1.lgf Save English German)" = 'Speichern' ] || fail "a pre-filled draft went live"

# ---- 4 and 5. The update cycle, with origins and references as gettext expects them.
mkdir -p app
form() {  # the second button's caption
  printf "object Main: TMain\r\n  Caption = 'Main'\r\n  object Open: TButton\r\n    Caption = '%s'\r\n    Width = 75\r\n  end\r\n  object Done: TButton\r\n    Caption = 'Close'\r\n    Width = 75\r\n  end\r\nend\r\n" "$1" >app/Main.dfm
}
form 'Open file'
"$cli" dict extract w.lgf app --create >/dev/null
"$cli" dict export w.lgf w1.pot
grep -q '^#\. Main\.Open\.Caption (TButton)$' w1.pot || fail "no #. origin: $(cat w1.pot)"
grep -q '^#: app/Main\.dfm:4$' w1.pot || fail "no #: reference with the line: $(cat w1.pot)"
! grep -q '^# ObjectName' w1.pot || fail "origins written as translator comments"
"$cli" dict export w.lgf de1.po --language German
msgen de1.po -o de1.po

sed -i 's/^msgid "Close"$/# Translators: keep it short\nmsgid "Close"/' de1.po
msgfmt --check -o /dev/null de1.po || fail "msgfmt refuses the translated file"
for round in 1 2; do
  run plain$round 0 "$cli" dict import w.lgf de1.po --language German
  has plain$round 'w.lgf: 0 entries added, 3 in all'
done
"$cli" dict info w.lgf >info.txt
! grep -q 'Translators' info.txt || fail "a translator's comment became a column: $(cat info.txt)"
"$cli" dict export w.lgf de1b.po --language German
! grep -q '^msgctxt' de1b.po || fail "a plain import doubled the entries: $(cat de1b.po)"
# The form changes: the changed caption is fuzzy with its old translation, the dead one goes
# with --prune (after a dry run that changes nothing).
form 'Open a file'
"$cli" dict extract w.lgf app >/dev/null
"$cli" dict export w.lgf de2.po --language German
msgfmt --check -o /dev/null de2.po || fail "msgfmt refuses the file after the change"
python3 - de2.po <<'EOF' || fail "the changed caption is not fuzzy with its old translation: $(cat de2.po)"
import sys
text = open(sys.argv[1], encoding="utf-8").read()
sys.exit(0 if '#, fuzzy\n#| msgid "Open file"\nmsgid "Open a file"\nmsgstr "Open file"\n' in text else 1)
EOF
cp w.lgf before.lgf
run dry 0 "$cli" dict extract w.lgf app --prune --dry-run
has dry 'would remove: Open file'
cmp -s w.lgf before.lgf || fail "--dry-run changed the dictionary"
run prune 0 "$cli" dict extract w.lgf app --prune
has prune 'removed: Open file'
"$cli" dict export w.lgf de3.po --language German
! grep -q '^msgid "Open file"$' de3.po || fail "the dead text is still there after --prune"
# The old file brings no dead text back into a dictionary of forms.
run old 0 "$cli" dict import w.lgf de1.po --language German
has old 'de1.po: 1 messages no form uses, left out'
# msgmerge with the newer template keeps the translations; lconvert and xliff2po keep the origins.
"$cli" dict export w.lgf w2.pot
msgmerge --quiet de1.po w2.pot -o merged.po
grep -q '^#: app/Main\.dfm:4$' merged.po || fail "msgmerge lost the references"
"$cli" dict export w.lgf de.xlf --language German
xliff2po de.xlf fromxlf.po >/dev/null 2>&1 || fail "xliff2po refuses our XLIFF"
grep -q 'Main.Open.Caption (TButton)' fromxlf.po || fail "xliff2po dropped the origin note: $(cat fromxlf.po)"
# The states we write read back the same in translate-toolkit: the carried-over translation a
# draft, the checked ones not.
python3 - fromxlf.po <<'EOF' || fail "xliff2po reads our states otherwise: $(cat fromxlf.po)"
import sys
entries = open(sys.argv[1], encoding="utf-8").read().split("\n\n")
def fuzzy(msgid):
    for e in entries:
        if '\nmsgid "%s"' % msgid in "\n" + e:
            return "#, fuzzy" in e
    raise SystemExit("no message " + msgid)
sys.exit(0 if fuzzy("Open a file") and not fuzzy("Close") else 1)
EOF

# ---- 6. Other tools' contexts and plurals.
{ po_header de
  printf 'msgctxt "dialog"\nmsgid "OK"\nmsgstr "Gut"\n\nmsgctxt "menu"\nmsgid "OK"\nmsgstr "Okay"\n'
} | sed 's/charset=UTF-8/charset=UTF-8; format=flowed/' >ctx.po
run ctx 0 "$cli" dict import x.lgf ctx.po --update --create
has ctx 'x.lgf: 2 added'
"$cli" dict export x.lgf ctx-back.po --language German
for part in 'msgctxt "dialog"' 'msgstr "Gut"' 'msgctxt "menu"' 'msgstr "Okay"'; do
  grep -q "^$part\$" ctx-back.po || fail "the contexts did not come back ($part): $(cat ctx-back.po)"
done
run ctx-again 0 "$cli" dict import x.lgf ctx.po --update
has ctx-again '0 added, 0 updated, 2 unchanged, 2 in all'
{ po_header de; printf 'msgid "file"\nmsgid_plural "files"\nmsgstr[0] "Datei"\nmsgstr[1] "Dateien"\n'; } >plural.po
run plural 1 "$cli" dict import p.lgf plural.po --create
has plural 'The message "file" has plural forms'
has plural '--first-plural'
run plural-first 0 "$cli" dict import p.lgf plural.po --create --first-plural
[ "$(translation p.lgf file English German)" = 'Datei' ] || fail "--first-plural did not take the first form"
cat >inline.xlf <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="x" datatype="plaintext" source-language="en" target-language="de"><body>
<trans-unit id="u1"><source>Page <x id="1"/> of 9</source><target>Seite <x id="1"/> von 9</target></trans-unit>
</body></file></xliff>
EOF
run inline 1 "$cli" dict import i.lgf inline.xlf --create
has inline 'The unit "u1" holds an inline <x/> placeholder'

# ---- 7. Formats by content; Qt's .ts both ways through lconvert.
cp de.xlf de.mqxliff
run mq 0 "$cli" dict import mq.lgf de.mqxliff --create
has mq 'de.mqxliff: 1 fuzzy messages skipped'  # the changed caption, a draft
has mq 'mq.lgf: 2 entries added'
printf '<?xml version="1.0"?>\n<html><body>Hi</body></html>\n' >page.txt
run html 1 "$cli" dict import h2.lgf page.txt --create
has html 'no XLIFF or Qt .ts file'
# The dictionary with the two contexts of "OK": through lconvert and back, the same texts.
"$cli" dict export x.lgf de.ts --language German
"$lconvert" -i de.ts -o fromts.po 2>/dev/null || fail "lconvert refuses our .ts"
msgfmt --check -o /dev/null fromts.po 2>/dev/null || fail "msgfmt refuses what lconvert made of our .ts"
grep -q '^msgctxt "x|dialog"$' fromts.po || fail "lconvert did not see the context: $(cat fromts.po)"
"$lconvert" -i de.ts -o qt.ts
run ts 0 "$cli" dict import ts.lgf qt.ts --create
"$cli" dict export ts.lgf ts.txt
"$cli" dict export x.lgf x.txt
diff <(grep -E '^-(English|German|Context):' x.txt) <(grep -E '^-(English|German|Context):' ts.txt) ||
  fail "the .ts round trip through lconvert changed the texts"
cp qt.ts qt.xml
run ts-content 0 "$cli" dict import ts2.lgf qt.xml --create
"$lconvert" -i de1.po -o linguist.ts
sed -i 's/<translation>Close<\/translation>/<translation type="unfinished">Close<\/translation>/' linguist.ts
run ts-draft 0 "$cli" dict import w.lgf linguist.ts --update --language German
has ts-draft 'linguist.ts: 1 fuzzy messages skipped'

# ---- 8. XML's forbidden characters are refused with a message; the file validates.
printf '%s\r\n' "-English:>Bell$(printf '\a')ctl" '-German:>Glocke' '' >bell.txt
"$cli" dict import bell.lgf bell.txt --create >/dev/null
run bell 1 "$cli" dict export bell.lgf bell.xlf --language German
has bell 'holds the control character 7, which an XLIFF file cannot carry'
xmllint --noout de.xlf || fail "xmllint refuses our XLIFF"
! grep -q '<note xml:space' de.xlf || fail "xml:space on a note"

# ---- 9. Two exports of one dictionary are the same bytes; SOURCE_DATE_EPOCH sets the date.
for ext in po xlf ts; do
  "$cli" dict export w.lgf one.$ext --language German
  sleep 1
  "$cli" dict export w.lgf two.$ext --language German
  cmp -s one.$ext two.$ext || fail "two exports to .$ext differ: $(diff one.$ext two.$ext)"
done
grep -q '"Project-Id-Version: w\\n"' one.po || fail "the project is not the dictionary's name"
grep -q '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"' one.po || fail "no Plural-Forms for German"
grep -q 'original="w"' one.xlf || fail "original= is not the dictionary"
SOURCE_DATE_EPOCH=86400 "$cli" dict export w.lgf epoch.po --language German
grep -q '"PO-Revision-Date: 1970-01-02 00:00+0000\\n"' epoch.po || fail "SOURCE_DATE_EPOCH was not taken"

# ---- 11. Hostile files: deep nesting, other tools' ids.
python3 - <<'EOF'
depth = 50000
with open("deep.xlf", "w") as f:
    f.write('<?xml version="1.0"?>\n<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
            '<file original="x" datatype="plaintext" source-language="en" target-language="de"><body>'
            '<trans-unit id="1"><source>Deep</source><target>' + "<g id='g'>" * depth + "Tief" +
            "</g>" * depth + '</target></trans-unit></body></file></xliff>\n')
EOF
run deep 0 "$cli" dict import deep.lgf deep.xlf --create
[ "$(translation deep.lgf Deep English German)" = 'Tief' ] || fail "the nested text was not read"

# ---- Issue: texts longer than a dictionary text, blank lines inside a block, an empty file.
long=$(printf 'x%.0s' $(seq 1 300))
printf '%s\r\n' "-English:>$long" '' >long.txt
run long 1 "$cli" dict import l.lgf long.txt --create
has long 'is longer than the 254 bytes a dictionary text holds'
run long-lossy 0 "$cli" dict import l.lgf long.txt --create --lossy
has long-lossy 'long.txt: 1 texts longer than 254 bytes, cut to 254'
printf '%s\r\n' '-English:>One' '   ' '-German:>Eins' '' >blank.txt
run blank 0 "$cli" dict import bl.lgf blank.txt --create
[ "$(translation bl.lgf One English German)" = 'Eins' ] || fail "a line of blanks ended the block"
printf '%s\r\n' '-English:>One' 'no tag here' '' >notag.txt
run notag 1 "$cli" dict import bl.lgf notag.txt
has notag 'is no Tag>text line'
: >empty.po
run empty 1 "$cli" dict import e.lgf empty.po --create
has empty 'The file holds no message'
[ ! -e e.lgf ] || fail "an empty .po was saved as a dictionary"

# ---- Every corpus form: PO, template, XLIFF and .ts as the tools judge them.
if [ -n "$corpus" ] && [ -d "$corpus/forms" ]; then
  cp -R "$corpus/forms" corpus-forms
  chmod -R u+w corpus-forms
  status=0
  "$cli" dict extract all.lgf corpus-forms --subdirs --create --lossy >all.out 2>all.err || status=$?
  [ "$status" -le 1 ] || fail "extract over the corpus exited $status"
  "$cli" dict export all.lgf all.pot
  "$cli" dict export all.lgf all.po --language German
  "$cli" dict export all.lgf all.xlf --language German
  "$cli" dict export all.lgf all.ts --language German
  msgfmt --check -o /dev/null all.pot || fail "msgfmt refuses the corpus template"
  msgfmt --check -o /dev/null all.po || fail "msgfmt refuses the corpus PO"
  pofilter --excludefilter=untranslated all.po flagged.po >/dev/null 2>&1
  [ ! -s flagged.po ] || [ "$(grep -c '^msgid' flagged.po)" -le 1 ] ||
    fail "pofilter flags corpus messages: $(grep -o '(pofilter) [a-z]*' flagged.po | sort | uniq -c)"
  xmllint --noout all.xlf || fail "xmllint refuses the corpus XLIFF"
  xliff2po all.xlf all-x.po >/dev/null 2>&1 || fail "xliff2po refuses the corpus XLIFF"
  msgfmt --check -o /dev/null all-x.po || fail "msgfmt refuses what xliff2po made of the corpus XLIFF"
  "$lconvert" -i all.ts -o all-ts.po || fail "lconvert refuses the corpus .ts"
  msgfmt --check -o /dev/null all-ts.po 2>/dev/null || fail "msgfmt refuses what lconvert made of the corpus .ts"
  [ "$(grep -c '^msgid' all.pot)" -gt 1000 ] || fail "the corpus gave too few messages"
fi
echo ok
