#!/usr/bin/env bash
# A translator's round with the dict commands, through the real program: a UTF-8 csv of
# German and French under the default code page, and one of Russian under code page 1251
# (refused, with a clear error, without it). Each is imported, translated, exported, the
# exported file edited and imported again with --update; duplicates finds none, and the
# window (headless, the app test CommandLineDictionary) shows the new captions.
# Usage: DictWorkflow.sh <formwright-cli> <app_tests>
set -euo pipefail
cli=$(realpath "$1")
app=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-dict-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cd "$work"
unset FORMWRIGHT_CODEPAGE
export SOURCE_DATE_EPOCH=1700000000

expect_out() {  # expect_out <expected> <command...>: standard output, exit 0
  local want=$1
  shift
  local got
  got=$("$@") || fail "$* exited $?"
  [ "$got" = "$want" ] || fail "$*: printed '$got', not '$want'"
}

# ---- German and French, code page 1252 ----
printf '%s\r\n' \
  'English,German,French' \
  'Directory for convert files form:,Verzeichnis:,Répertoire :' \
  '&Add...,&Neu...,&Ajouter...' \
  '&Delete,&Entfernen,&Supprimer' \
  '"Create backup files","Sicherungskopien, bitte","Créer des copies « de sauvegarde »"' >de-fr.csv
expect_out "$work/de.lgf: 4 entries added, 4 in all" "$cli" dict import de.lgf de-fr.csv --create
expect_out 'Répertoire :' "$cli" dict translate de.lgf 'Directory for convert files form:' --from English --to French
expect_out '&Entfernen' "$cli" dict translate de.lgf '&Delete' --from english --to german
# What the terminal shows is UTF-8.
"$cli" dict info de.lgf | grep -qx '  2: name "French", caption "French", tag "-French:", numbered, language, 4 words' ||
  fail "info: $("$cli" dict info de.lgf)"

# The exported csv, edited as a translator would: new texts, a new row, the rest untouched.
"$cli" dict export de.lgf export.csv
sed -e 's/&Neu\.\.\./\&Hinzufügen.../' -e 's/&Entfernen/\&Löschen/' -e 's/&Supprimer/\&Effacer/' export.csv >edited.csv
printf '%s\r\n' 'E&xit,&Beenden,&Quitter' >>edited.csv
expect_out "$work/de.lgf: 1 added, 2 updated, 2 unchanged, 5 in all" "$cli" dict import de.lgf edited.csv --update
# The same file again changes nothing.
expect_out "$work/de.lgf: 0 added, 0 updated, 5 unchanged, 5 in all" "$cli" dict import de.lgf edited.csv --update
expect_out '&Löschen' "$cli" dict translate de.lgf '&Delete' --from English --to German
expect_out '' "$cli" dict duplicates de.lgf
# Export after the update is the edited file (the same layout, the same bytes).
"$cli" dict export de.lgf again.csv
cmp -s again.csv edited.csv || fail "the export after --update differs from the edited file: $(diff edited.csv again.csv)"

FORMWRIGHT_DICTIONARY="$work/de.lgf" FORMWRIGHT_CAPTIONS='German|bbnAdd|&Hinzufügen...
German|bbnDelete|&Löschen
German|lblDir|Verzeichnis:
French|bbnDelete|&Effacer
French|lblDir|Répertoire :' \
  "$app" --gtest_filter=CommandLineDictionary.* >window-de.txt 2>&1 || fail "the window: $(cat window-de.txt)"
grep -q '^\[  PASSED  \] 1 test' window-de.txt || fail "the window test did not run: $(cat window-de.txt)"

# ---- Russian: refused under code page 1252, read under 1251 ----
printf '%s\n' 'English,Russian' 'Directory for convert files form:,Папка:' '&Add...,&Добавить...' \
  '&Delete,&Удалить' >ru.csv
status=0
"$cli" dict import ru.lgf ru.csv --create >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || fail "a Russian csv under 1252 exited $status"
grep -qF "$work/ru.csv: The text \"Папка:\" of column Russian holds \"П\", which code page 1252 cannot hold" err.txt ||
  fail "no clear error: $(cat err.txt)"
grep -qF 'FORMWRIGHT_CODEPAGE' err.txt || fail "the error does not say what to do: $(cat err.txt)"
[ ! -e ru.lgf ] || fail "a refused import saved a dictionary"

export FORMWRIGHT_CODEPAGE=1251
expect_out "$work/ru.lgf: 3 entries added, 3 in all" "$cli" dict import ru.lgf ru.csv --create
expect_out '&Удалить' "$cli" dict translate ru.lgf '&Delete' --from English --to Russian
"$cli" dict export ru.lgf ru-export.txt
grep -qxF -e $'-Russian:>&Добавить...\r' ru-export.txt || fail "the text export is not UTF-8: $(od -c ru-export.txt | head)"
sed -e 's/&Добавить\.\.\./\&Создать.../' ru-export.txt >ru-edited.txt
printf '%s\r\n' '-English:>E&xit' '-Russian:>В&ыход' '' >>ru-edited.txt
expect_out "$work/ru.lgf: 1 added, 1 updated, 2 unchanged, 4 in all" "$cli" dict import ru.lgf ru-edited.txt --update
expect_out '' "$cli" dict duplicates ru.lgf
# The dictionary file itself stays 8-bit in the code page.
grep -q "$(printf '\xd1\xee\xe7\xe4\xe0\xf2\xfc')" ru.lgf || fail "the dictionary file does not hold cp1251 text"
FORMWRIGHT_DICTIONARY="$work/ru.lgf" FORMWRIGHT_CAPTIONS='Russian|bbnAdd|&Создать...
Russian|bbnDelete|&Удалить
Russian|lblDir|Папка:' \
  "$app" --gtest_filter=CommandLineDictionary.* >window-ru.txt 2>&1 || fail "the window: $(cat window-ru.txt)"
grep -q '^\[  PASSED  \] 1 test' window-ru.txt || fail "the window test did not run: $(cat window-ru.txt)"
echo "dict workflow: ok"
