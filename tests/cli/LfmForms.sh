#!/usr/bin/env bash
# The .lfm designer's forms as a user meets them with the real program: UTF-8 strings kept
# through extraction, PO export, rules and both kinds of form; that designer's layout and
# LF line ends after a kind conversion; folders that stand for both designers' forms;
# backups of their own, and a run that refuses forms whose backups would meet.
# Usage: LfmForms.sh <formwright-cli> [<source folder>] (the corpus: FORMWRIGHT_CORPUS, or
# ../shared/corpus beside the source folder)
set -euo pipefail
cli=$(realpath "$1")
source_dir=$(realpath "${2:-.}")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-lfm-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# run <expected exit code> <command...>: standard output in out.txt, standard error in err.txt
run() {
  local code=$1 status=0
  shift
  "$@" >out.txt 2>err.txt || status=$?
  [ "$status" = "$code" ] || fail "$* exited $status, not $code: $(cat err.txt)"
}

# Cyrillic, CJK and an emoji in a .lfm: through its binary and back, byte for byte.
mkdir ru
printf "object Form1: TForm1\n  Caption = 'Привет'\n  object B: TButton\n    Width = 75\n    Caption = 'Grüße'\n    Hint = '中文 😀'#13#10'x'\n  end\nend\n" >ru/u.lfm
cp ru/u.lfm original.lfm
run 0 "$cli" tobinary ru/u.lfm -o u.bin
cp u.bin copy.lfm
run 0 "$cli" totext copy.lfm
cmp -s out.txt original.lfm || fail "totext of the .lfm's binary: $(cat out.txt)"
# In place: to binary and back gives the original, with a backup named for the .lfm.
run 0 "$cli" tobinary -q ru
[ "$(head -c 3 ru/u.lfm | od -An -tx1 | tr -d ' ')" = "ff0a00" ] || fail "tobinary in place left no binary"
cmp -s ru/u.~lf original.lfm || fail "the in-place conversion's backup is not ru/u.~lf"
run 0 "$cli" totext -q ru
cmp -s ru/u.lfm original.lfm || fail "tobinary then totext in place changed the .lfm: $(od -c ru/u.lfm | head)"
# Line ends for new texts by option; a .dfm gets CR LF by default.
run 0 "$cli" totext --line-ends crlf copy.lfm
grep -q $'\r$' out.txt || fail "--line-ends crlf gave no CR LF"
cp u.bin copy.dfm
run 0 "$cli" totext copy.dfm
grep -q $'\r$' out.txt || fail "a .dfm's text has no CR LF"
grep -q "Caption = #208#159#209#128" out.txt || fail "a .dfm's text does not take the strings as ANSI bytes: $(cat out.txt)"
run 0 "$cli" totext --dfm-encoding utf8 copy.dfm
grep -q "Привет" out.txt || fail "--dfm-encoding utf8 did not read the .dfm as UTF-8: $(cat out.txt)"

# A string that is no UTF-8 in a .lfm names the form and the line.
printf "object Form1: TForm1\n  Tag = 1\n  Caption = 'Gr\xfc\xdf'\nend\n" >bad.lfm
run 1 "$cli" tobinary bad.lfm
[ "$(cat err.txt)" = "bad.lfm: Line 3: a string that is not valid UTF-8 (byte 252)" ] || fail "bad UTF-8: $(cat err.txt)"

# Extraction and PO export read the UTF-8 strings unchanged, in a code page that holds them.
mkdir de
printf "object Form1: TForm1\n  Caption = 'Grüße €'\n  object B: TButton\n    Width = 75\n    Caption = 'Öffnen'\n  end\nend\n" >de/u.lfm
run 0 "$cli" dict extract de.lgf de --create
run 0 "$cli" dict export de.lgf de.pot
grep -qx 'msgid "Grüße €"' de.pot || fail "PO export of the .lfm's text: $(grep msgid de.pot)"
grep -qx 'msgid "Öffnen"' de.pot || fail "PO export of the .lfm's button: $(grep msgid de.pot)"
printf "object Form1: TForm1\n  Caption = 'Привет'\nend\n" >ru.lfm
FORMWRIGHT_CODEPAGE=1251 run 0 "$cli" dict extract ru.lgf ru.lfm --create
FORMWRIGHT_CODEPAGE=1251 run 0 "$cli" dict export ru.lgf ru.pot
grep -qx 'msgid "Привет"' ru.pot || fail "PO export in code page 1251: $(grep msgid ru.pot)"
# A text the code page cannot hold is named, not turned into question marks.
run 1 "$cli" dict extract cjk.lgf original.lfm --create
grep -q '^original.lfm: The text "Привет" of column English holds "П", which code page 1252 cannot hold' err.txt ||
  fail "an unheld text: $(cat err.txt)"

# A folder stands for both designers' forms; each keeps its own backup.
mkdir both
printf "object Form1: TForm1\r\n  OldCreateOrder = False\r\n  Caption = 'dfm'\r\nend\r\n" >both/Main.dfm
printf "object Form1: TForm1\n  OldCreateOrder = False\n  Caption = 'lfm'\nend\n" >both/Main.lfm
cp both/Main.dfm dfm.orig && cp both/Main.lfm lfm.orig
cd both
run 1 "$cli" convert --check -q --delete OldCreateOrder
[ "$(sort out.txt | tr '\n' ' ')" = "Main.dfm Main.lfm " ] || fail "--check with no target listed '$(cat out.txt)'"
cd ..
run 0 "$cli" convert -q both --delete OldCreateOrder
cmp -s both/Main.~df dfm.orig || fail "Main.~df does not hold the .dfm's original"
cmp -s both/Main.~lf lfm.orig || fail "Main.~lf does not hold the .lfm's original"
[ "$(cat both/Main.lfm)" = "$(printf "object Form1: TForm1\n  Caption = 'lfm'\nend")" ] || fail "the .lfm: $(cat both/Main.lfm)"

# Forms whose backups would meet are refused before anything is written.
mkdir clash
printf "object Form1: TForm1\n  Tag = 1\nend\n" >clash/Main.lfm
cp clash/Main.lfm clash/Main.lfx
printf "object Form1: TForm1\r\n  Tag = 1\r\nend\r\n" >clash/Other.dfm
run 1 "$cli" convert -q 'clash/*' --delete Tag
[ "$(grep -c "^clash/Main.lf[mx]: refused: clash/Main.lf[mx] and clash/Main.lf[mx] would keep their backups in one file, clash/Main.~lf$" err.txt)" = 2 ] ||
  fail "the clash: $(cat err.txt)"
[ ! -e clash/Main.~lf ] || fail "a refused form got a backup"
grep -q Tag clash/Main.lfm && grep -q Tag clash/Main.lfx || fail "a refused form was rewritten"
[ -e clash/Other.~df ] || fail "the form without a clash was not converted"

# Rule values are UTF-8 and reach each form in its own terms.
mkdir kinds
printf "object Form1: TForm1\r\n  Caption = 'x'\r\nend\r\n" >kinds/a.dfm
printf "object Form1: TForm1\n  Caption = 'x'\nend\n" >kinds/c.lfm
run 0 "$cli" tobinary kinds/a.dfm -o kinds/b.dfm
run 0 "$cli" tobinary kinds/c.lfm -o kinds/d.lfm
run 0 "$cli" convert -q --no-backup kinds --replace "Caption='Grüße €'"
grep -q "= 'Gr'#252#223'e '#128" kinds/a.dfm || fail "the ANSI text form: $(cat kinds/a.dfm)"
grep -q "= 'Grüße €'" kinds/c.lfm || fail "the .lfm text form: $(cat kinds/c.lfm)"
run 0 "$cli" totext kinds/b.dfm
grep -q "= 'Gr'#252#223'e '#128" out.txt || fail "the ANSI binary form: $(cat out.txt)"
run 0 "$cli" totext kinds/d.lfm
grep -q "= 'Grüße €'" out.txt || fail "the .lfm binary form: $(cat out.txt)"
# The same through a rules file's set rule, in all four forms; a second run finds nothing to do.
printf "object Form1: TForm1\r\n  Caption = 'x'\r\nend\r\n" >kinds/set-a.dfm
printf "object Form1: TForm1\n  Caption = 'x'\nend\n" >kinds/set-c.lfm
run 0 "$cli" tobinary kinds/set-a.dfm -o kinds/set-b.dfm
run 0 "$cli" tobinary kinds/set-c.lfm -o kinds/set-d.lfm
printf "root\nset TForm1.Caption = 'Grüße €'\n" >kinds/set.rules
run 0 "$cli" convert -q --no-backup 'kinds/set-*' --rules kinds/set.rules
grep -q "= 'Gr'#252#223'e '#128" kinds/set-a.dfm || fail "set, the ANSI text form: $(cat kinds/set-a.dfm)"
grep -q "= 'Grüße €'" kinds/set-c.lfm || fail "set, the .lfm text form: $(cat kinds/set-c.lfm)"
run 0 "$cli" totext kinds/set-b.dfm
grep -q "= 'Gr'#252#223'e '#128" out.txt || fail "set, the ANSI binary form: $(cat out.txt)"
run 0 "$cli" totext kinds/set-d.lfm
grep -q "= 'Grüße €'" out.txt || fail "set, the .lfm binary form: $(cat out.txt)"
run 0 "$cli" convert --check 'kinds/set-*' --rules kinds/set.rules
# A character the code page lacks: the ANSI forms get a wide string.
run 0 "$cli" convert -q --no-backup kinds/a.dfm --replace "Caption='Ж'"
grep -q "= #1046" kinds/a.dfm || fail "an unheld character in the ANSI form: $(cat kinds/a.dfm)"

# Over the corpus's real .lfm forms, when the checkout has it: in place to binary and back
# gives every form its bytes back, but the two whose cause is known; and the LCLVersion
# recipe of docs/rules.md gives the same form from the text and from the binary.
corpus=${FORMWRIGHT_CORPUS:-$source_dir/../shared/corpus}
if [ -d "$corpus/forms-lfm" ]; then
  mkdir real
  cp -r "$corpus/forms-lfm/." real/
  chmod -R u+w real
  total=$(find real -name '*.lfm' | wc -l)
  run 0 "$cli" tobinary -q --subdirs --no-backup real
  # A binary keeps no line ends: the forms written with CR LF (on the designer's Windows) get
  # them by option, the rest the designer's LF.
  crlf=()
  while IFS= read -r -d '' f; do
    grep -q $'\r' "$corpus/forms-lfm/${f#real/}" && crlf+=("$f")
  done < <(find real -name '*.lfm' -print0)
  [ "${#crlf[@]}" -gt 0 ] && run 0 "$cli" totext -q --no-backup --line-ends crlf "${crlf[@]}"
  run 0 "$cli" totext -q --subdirs --no-backup real
  same=0
  while IFS= read -r -d '' f; do
    rel=${f#real/}
    if cmp -s "$f" "$corpus/forms-lfm/$rel"; then
      same=$((same + 1))
    else
      case $rel in
        # The form designer's text under a .lfm name; a last line that ends in a lone CR.
        */Examples__Obsolete__SvgPath__MainUnit.lfm | */lazpaint__dialog__ugeometricbrush.lfm) ;;
        *) fail "the corpus form $rel did not come back byte for byte" ;;
      esac
    fi
  done < <(find real -name '*.lfm' -print0)
  echo "corpus .lfm forms back byte for byte after tobinary and totext: $same of $total (${#crlf[@]} with CR LF)"
  mkdir recipe-text recipe-binary
  cp -r "$corpus/forms-lfm/." recipe-text/
  cp -r "$corpus/forms-lfm/." recipe-binary/
  chmod -R u+w recipe-text recipe-binary
  run 0 "$cli" tobinary -q --subdirs --no-backup recipe-binary
  run 0 "$cli" convert -q --subdirs --no-backup recipe-text --delete 'LCLVersion ='
  run 0 "$cli" convert -q --subdirs --no-backup recipe-binary --delete 'LCLVersion ='
  ! grep -rq "LCLVersion" recipe-text || fail "the recipe left an LCLVersion"
  while IFS= read -r -d '' f; do
    rel=${f#recipe-text/}
    "$cli" tobinary "$f" -o edited.bin
    cmp -s edited.bin "recipe-binary/$rel" || fail "the recipe gave another form from the binary of $rel"
  done < <(find recipe-text -name '*.lfm' -print0)
fi

[ "$failures" = 0 ] || exit 1
echo "all cases passed"
