#!/usr/bin/env bash
# Project rules as a team meets them, through the real program: formwright.rules found above
# the forms ("root" ends the search), a run without rules refused, --check's diagnostics, the
# JSON report (read back with jq), the staged forms of a git repository through
# --files-from - -z, a class change carried into the unit (nothing else in it touched), rule
# files from pipes, and rules convert between the settings file and a rules file.
# Usage: ProjectRules.sh <formwright-cli>
set -euo pipefail
cli=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-rules-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cd "$work"
mkdir -p project/forms/sub elsewhere
form() {  # form <file> <name>: a text form with a button and a font
  printf 'object %s: T%s\r\n  Font.Name = '"'"'MS Sans Serif'"'"'\r\n  OldCreateOrder = False\r\n  object Button1: TButton\r\n    Flat = True\r\n    Font.Name = '"'"'Marlett'"'"'\r\n  end\r\nend\r\n' "$2" "$2" >"$1"
}
form project/forms/Main.dfm Main
form project/forms/sub/Other.dfm Other
form elsewhere/Lone.dfm Lone
cp project/forms/Main.dfm original.dfm

# No rules anywhere: refused, nothing changed.
code=0
"$cli" convert elsewhere 2>err.txt || code=$?
[ "$code" = 2 ] || fail "a run without rules exited $code"
grep -q 'no rules: name them with --rules FILE' err.txt || fail "the refusal says: $(cat err.txt)"
cmp -s elsewhere/Lone.dfm original.dfm 2>/dev/null || [ "$(head -c 11 elsewhere/Lone.dfm)" = "object Lone" ] ||
  fail "the refused run changed the form"

# Rules above the forms; a file further up is not read past "root".
printf 'delete *.OldCreateOrder\n' >formwright.rules
printf '# the project\nroot\nset *.Font.Name = '"'"'Tahoma'"'"' where = '"'"'MS Sans Serif'"'"'\n' >project/formwright.rules
printf '"No flat sub" delete TButton.Flat\n' >project/forms/sub/formwright.rules

code=0
"$cli" convert --check --subdirs project/forms >list.txt 2>diag.txt || code=$?
[ "$code" = 1 ] || fail "--check exited $code"
printf '%s\n' project/forms/sub/Other.dfm project/forms/Main.dfm >expected.txt
diff -u expected.txt list.txt || fail "--check listed other forms"
cat >expected.txt <<'EOF'
project/forms/sub/Other.dfm:2: rule "set *.Font.Name = 'Tahoma' where = 'MS Sans Serif'": Other: Font.Name set
project/forms/sub/Other.dfm:5: rule "No flat sub": Other.Button1: Flat deleted
project/forms/Main.dfm:2: rule "set *.Font.Name = 'Tahoma' where = 'MS Sans Serif'": Main: Font.Name set
Would convert: 2
 Unchanged files: 0
 Error files: 0
 Binary forms: 0, text forms: 2
EOF
diff -u expected.txt diag.txt || fail "--check's diagnostics"

# A rules file anyone may write is not taken from the search (it could have been put there).
chmod o+w project/forms/sub/formwright.rules
code=0
"$cli" convert --check project/forms/sub >/dev/null 2>err.txt || code=$?
[ "$code" = 2 ] || fail "a rules file anyone may write: exit $code"
grep -qx "$work/project/forms/sub/formwright.rules: not read: anyone may write it; name it with --rules to use it" err.txt ||
  fail "$(cat err.txt)"
chmod o-w project/forms/sub/formwright.rules

# --check --diff together.
"$cli" convert --check --diff project/forms/Main.dfm >diff.txt 2>/dev/null || [ $? = 1 ] || fail "--check --diff"
tr -d '\r' <diff.txt | grep -qx "+  Font.Name = 'Tahoma'" || fail "--check --diff shows no diff: $(cat diff.txt)"

# The JSON report, as a program reads it.
"$cli" convert --check --format json --subdirs project/forms >report.json || [ $? = 1 ] || fail "json check"
jq -e '.format == "formwright-convert" and .version == 1 and .mode == "check"' report.json >/dev/null ||
  fail "the report's head: $(cat report.json)"
[ "$(jq -r '.files[] | select(.file == "project/forms/sub/Other.dfm") | .changes[] | "\(.line) \(.object) \(.property) \(.action)"' report.json)" = \
  "2 Other Font.Name set
5 Other.Button1 Flat deleted" ] || fail "the report's changes: $(cat report.json)"
jq -e '.counts == {"found": 2, "changed": 2, "unchanged": 0, "failed": 0, "binary": 0, "text": 2}' report.json >/dev/null ||
  fail "the report's counts: $(jq -c .counts report.json)"
printf 'object' >project/forms/Broken.dfm
"$cli" convert --format json --dry-run project/forms >broken.json 2>/dev/null || true
jq -e '.files[] | select(.file == "project/forms/Broken.dfm") | .status == "failed" and (.error | length > 0)' \
  broken.json >/dev/null || fail "a failed form in the report: $(cat broken.json)"
rm project/forms/Broken.dfm

# The staged forms of a repository, and only they.
git init -q project
git -C project add forms/Main.dfm
printf 'unit Main;\n' >project/forms/Main.pas
git -C project add forms/Main.pas
code=0
(cd project && git diff --cached --name-only -z | "$cli" convert --check -q --files-from - -z >../staged.txt) || code=$?
[ "$code" = 1 ] || fail "the staged check exited $code"
[ "$(tr '\0' '\n' <staged.txt)" = "forms/Main.dfm" ] || fail "the staged check listed: $(tr '\0' ' ' <staged.txt)"
code=0
"$cli" convert --check -q --files-from /dev/null || code=$?
[ "$code" = 0 ] || fail "an empty list of staged forms exited $code"

# A class change: the form's header and the unit's declaration, nothing else (byte diff).
mkdir unit
cat >unit/Main.pas <<'EOF'
unit Main;

interface

type
  TMain = class(TForm)
    Button1: TButton; // Button1: TButton;
    Button2: TButton;
    procedure Button1Click(Sender: TObject);
  end;

implementation

{ Button1: TButton; }
end.
EOF
form unit/Main.dfm Main
cp unit/Main.pas unit/expected.pas
sed -i 's/^    Button1: TButton; /    Button1: TBitBtn; /' unit/expected.pas
cp unit/Main.dfm unit/expected.dfm
sed -i 's/object Button1: TButton/object Button1: TBitBtn/' unit/expected.dfm
printf 'class TButton to TBitBtn\n' >unit/classes.rules
out=$("$cli" convert --rules unit/classes.rules --units unit/Main.dfm) || fail "the class change failed"
cmp unit/Main.pas unit/expected.pas || fail "the unit: $(diff unit/expected.pas unit/Main.pas)"
cmp unit/Main.dfm unit/expected.dfm || fail "the form: $(diff unit/expected.dfm unit/Main.dfm)"
grep -q '^  unit/Main.pas: Button1: TButton; -> Button1: TBitBtn;$' <<<"$out" || fail "the summary: $out"
# A unit without the declaration is named, and the run fails.
form unit/Second.dfm Second
printf 'unit Second;\nend.\n' >unit/Second.pas
code=0
"$cli" convert --rules unit/classes.rules --units -q unit/Second.dfm 2>err.txt || code=$?
[ "$code" = 1 ] || fail "a unit without the declaration exited $code"
grep -qx 'unit/Second.pas: declares no field "Button1: TButton;" (left as it is)' err.txt || fail "$(cat err.txt)"

# Rule files from pipes are read once.
printf '[Options]\r\n0=Flat|FLAT =\r\n[Checked]\r\n0=1\r\n[Action]\r\n0=1\r\n' >flat.cfg
for how in rules-from config; do
  "$cli" convert --check -q --"$how" <(cat flat.cfg) elsewhere >/dev/null || [ $? = 1 ] ||
    fail "--$how <(...) did not read"
done
"$cli" convert --check -q --rules-from /dev/stdin elsewhere <flat.cfg >/dev/null || [ $? = 1 ] ||
  fail "--rules-from /dev/stdin did not read"
[ "$("$cli" convert --check -q --rules <(printf 'delete *.Flat\n') elsewhere)" = elsewhere/Lone.dfm ] ||
  fail "--rules <(...) did not read"

# The settings file and a rules file, one into the other and back.
"$cli" rules convert flat.cfg flat.rules
[ "$(cat flat.rules)" = '"Flat" key-delete "FLAT ="' ] || fail "rules convert wrote: $(cat flat.rules)"
"$cli" rules convert flat.rules back.cfg
"$cli" rules list --config back.cfg >back.txt
"$cli" rules list --config flat.cfg >flat.txt
cmp -s back.txt flat.txt || fail "the settings file came back as: $(cat back.txt)"
code=0
"$cli" rules convert project/formwright.rules bad.cfg 2>err.txt || code=$?
[ "$code" = 2 ] || fail "a form rule into a settings file exited $code"
grep -q 'which a settings file cannot hold' err.txt || fail "$(cat err.txt)"
"$cli" rules add --rules flat.rules --rule 'delete *.DesignSize'
[ "$(tail -n 1 flat.rules)" = 'delete *.DesignSize' ] || fail "rules add --rule wrote: $(cat flat.rules)"
[ "$("$cli" rules list --rules flat.rules | tail -n 1)" = $'1\tyes\tdelete *.DesignSize\tdelete *.DesignSize\tno\tdelete\t' ] ||
  fail "rules list --rules: $("$cli" rules list --rules flat.rules)"
# remove, tick and untick change only the rules' own lines.
printf '# keep me\r\n"Flat" key-replace "FLAT ="\r\n  | False\r\ndelete *.Tag\r\n\r\nset *.Left = 1\r\n' >edit.rules
"$cli" rules untick --rules edit.rules 2 1
"$cli" rules remove --rules edit.rules 0
"$cli" rules tick --rules edit.rules 1
[ "$(cat edit.rules)" = $'# keep me\r\noff delete *.Tag\r\n\r\nset *.Left = 1\r' ] ||
  fail "rules untick/remove/tick --rules left: $(od -c edit.rules | head)"

# report: classes, properties and values of binary and text forms, with places.
mkdir rep
form rep/A.dfm A
form rep/B.txt B
"$cli" tobinary rep/B.txt -o rep/B.dfm
rm rep/B.txt
cat >expected.txt <<'EOF'
class	objects	forms
TButton	2	2
TA	1	1
TB	1	1

property	uses	forms
Font.Name	4	2
Flat	2	2
OldCreateOrder	2	2
EOF
"$cli" report rep >report.txt || fail "report failed"
diff -u expected.txt report.txt || fail "report's tables"
cat >expected.txt <<'EOF'
value	uses	forms
'MS Sans Serif'	2	2
'Marlett'	2	2

rep/A.dfm:2: A: Font.Name = 'MS Sans Serif'
rep/B.dfm: B: Font.Name = 'MS Sans Serif'
rep/A.dfm:6: A.Button1: Font.Name = 'Marlett'
rep/B.dfm: B.Button1: Font.Name = 'Marlett'
EOF
"$cli" report rep --property font.name >report.txt || fail "report --property failed"
diff -u expected.txt report.txt || fail "report --property"
"$cli" report rep --class TButton --json >report.json || fail "report --class --json failed"
jq -e '.version == 1 and .forms == 2 and ([.objects[] | "\(.file) \(.line) \(.object)"] == ["rep/A.dfm 4 A.Button1", "rep/B.dfm null B.Button1"]) and
  ([.properties[] | "\(.property) \(.uses)"] == ["Flat 2", "Font.Name 2"])' report.json >/dev/null ||
  fail "report --class --json: $(cat report.json)"
echo "ok"
