#!/usr/bin/env bash
# The corpus through the Windows command line under Wine and through the Linux one: every
# result must be the same bytes. The Windows programs run from a bare folder (nothing but
# the two .exe files), so a missing DLL fails too.
#
#   scripts/windows-corpus.sh LINUX_CLI_FOLDER WINDOWS_CLI_FOLDER [CORPUS]
#
# Compared: convert with the default rules (forms and backups), totext and tobinary in place
# over the whole tree, a dictionary extracted from every form, and its text, PO and XLIFF
# exports. Exit 0 when all match, 1 at the first difference, 77 when there is no corpus.
set -euo pipefail
[ -n "${1:-}" ] && [ -x "$1/formwright-cli" ] || { echo "No Linux build's formwright-cli in '${1:-}': skipped"; exit 77; }
linux="$(cd "$1" && pwd)"
windows="$(cd "$2" && pwd)"
corpus="${3:-${FORMWRIGHT_CORPUS:-$(dirname "$0")/../../shared/corpus}}"
[ -d "$corpus/forms" ] || { echo "No corpus at $corpus: skipped"; exit 77; }
wine="$(cd "$(dirname "$0")" && pwd)/wine-run.sh"

work="$(mktemp -d)"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bare"
cp "$windows/formwright-cli.exe" "$windows/formwright-cli-dict.exe" "$work/bare/"
winexe() { "$wine" "$work/bare/formwright-cli.exe" "$@"; }
linexe() { "$linux/formwright-cli" "$@"; }

fail=0
same() {  # same <what> <linux path> <windows path>
  if diff -r -q "$2" "$3" >"$work/diff.txt" 2>&1; then
    echo "same: $1"
  else
    echo "DIFFERENT: $1"
    head -20 "$work/diff.txt" || true
    fail=1
  fi
}

run_both() {  # run_both <name> <command...>: in lin/ and win/, output kept beside
  local name="$1"
  shift
  (cd "$work/lin" && linexe "$@" >"$work/$name.lin.out" 2>&1; echo "exit $?" >>"$work/$name.lin.out") || true
  (cd "$work/win" && winexe "$@" >"$work/$name.win.out" 2>&1; echo "exit $?" >>"$work/$name.win.out") || true
  # Folder separators in the listed names are the system's own, and so is the order in
  # which a folder lists its files.
  # A full name is the system's: Z:/tmp/... under Wine for /tmp/... here.
  sed "s|$work/lin|WORK|g" "$work/$name.lin.out" | sort >"$work/$name.lin.sorted"
  tr '\\' '/' <"$work/$name.win.out" | sed "s|Z:$work/win|WORK|g; s|$work/win|WORK|g" | sort >"$work/$name.win.sorted"
  if cmp -s "$work/$name.lin.sorted" "$work/$name.win.sorted"; then
    echo "same: $name (output)"
  else
    echo "DIFFERENT: $name (output)"
    diff "$work/$name.lin.sorted" "$work/$name.win.sorted" | head -10 || true
    fail=1
  fi
}

fresh() {
  rm -rf "$work/lin" "$work/win"
  mkdir -p "$work/lin" "$work/win"
  cp -r "$corpus/forms" "$corpus/forms-binary" "$work/lin/"
  [ -d "$corpus/forms-lfm" ] && cp -r "$corpus/forms-lfm" "$work/lin/"
  chmod -R u+w "$work/lin"
  cp -r "$work/lin/." "$work/win/"
}

fresh
run_both convert convert --subdirs -q forms forms-binary
same "convert with the default rules" "$work/lin" "$work/win"

fresh
run_both totext totext --in-place --subdirs -q forms forms-binary
same "totext in place" "$work/lin" "$work/win"
run_both tobinary tobinary --in-place --subdirs -q forms forms-binary
same "tobinary in place (after totext)" "$work/lin" "$work/win"

fresh
# A dictionary's entries come in the order the forms are read: the same list of files, in
# pieces that fit a Windows command line.
(cd "$work/lin" && find forms forms-binary -name '*.dfm' | LC_ALL=C sort) >"$work/forms.list"
split -l 60 "$work/forms.list" "$work/piece."
first=--create
for piece in "$work"/piece.*; do
  mapfile -t files <"$piece"
  run_both "extract-${piece##*.}" dict extract $first corpus.lgf "${files[@]}"
  first=
done
same "dict extract" "$work/lin" "$work/win"
for out in corpus.txt corpus.po corpus.xlf; do
  run_both "export-$out" dict export --language English corpus.lgf "$out"
done
for f in corpus.po corpus.xlf; do  # the PO header's creation time is the run's own
  for side in lin win; do sed -i '/-Date: /d' "$work/$side/$f"; done
done
same "dict export text, PO, XLIFF" "$work/lin" "$work/win"
run_both info dict info corpus.lgf

exit "$fail"
