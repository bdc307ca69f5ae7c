#!/usr/bin/env bash
# The program needs no file of the C library's at run time: linked statically (when the
# build says so) it has no loader and no libraries, and it converts forms in every code page
# it knows with the C library's iconv modules out of reach (an empty folder mounted over
# theirs in a mount namespace of its own). For each page, a rule puts every character of the
# page that iconv knows (upper half) into a caption of a .dfm; the text of the form must then
# hold each character's byte in that page, as iconv gives it outside the namespace.
# Usage: CodePagesWithoutIconv.sh <formwright-cli> <ON when linked statically>
set -euo pipefail
cli=$(realpath "$1")
static=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/formwright-codepages-XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if [ "$static" = ON ]; then
  readelf -l "$cli" | grep -q 'INTERP' && fail "the static program asks for a loader"
  readelf -d "$cli" | grep -q '(NEEDED)' && fail "the static program needs libraries: $(readelf -d "$cli" | grep NEEDED)"
  readelf -h "$cli" | grep -q 'DYN (Position-Independent Executable' || fail "the static program is not position independent"
fi

pages="874 1250 1251 1252 1253 1254 1255 1256 1257 1258 437 737 775 850 852 855 857 858 860 861 862 863 864 865 866 869"
command -v iconv >/dev/null || { echo "iconv (the C library's) is missing"; exit 77; }
gconv_dirs=()
for d in /usr/lib/*/gconv /usr/lib/gconv /usr/lib64/gconv; do [ -d "$d" ] && gconv_dirs+=("$d"); done
[ "${#gconv_dirs[@]}" -gt 0 ] || { echo "no iconv modules on this machine to hide"; exit 77; }
if ! unshare --mount --map-root-user true 2>/dev/null; then
  echo "no mount namespace to hide the iconv modules in (unshare --mount --map-root-user)"
  exit 77
fi

printf 'object Form1: TForm1\r\n  Caption = '"'"'x'"'"'\r\nend\r\n' >form.txt
"$cli" tobinary form.txt -o form.dfm
# Per page: the rule's text (UTF-8) and the text the form must then show.
for page in $pages; do
  text="" expected="" seen=" "
  for ((b = 128; b < 256; b++)); do
    hex=$(printf '%02x' "$b")
    char=$(printf "\\x$hex" | iconv -f "CP$page" -t UTF-8 2>/dev/null) || continue
    [ -n "$char" ] || continue
    # A character the page holds twice converts back to its first byte.
    case "$seen" in *" $char "*) continue ;; esac
    seen+="$char "
    text+=$char
    expected+="#$b"
  done
  [ -n "$text" ] || { fail "iconv gave no character of CP$page"; continue; }
  mkdir "p$page"
  cp form.dfm "p$page/form.dfm"
  printf '%s' "$text" >"p$page/rule.txt"
  printf '%s' "$expected" >"p$page/expected.txt"
done

# In the namespace: the iconv modules gone, then the rules applied and the forms read.
cat >inside.sh <<'SH'
set -eu
cli=$1
shift
for d in $GCONV_DIRS; do mount -t tmpfs none "$d"; done
for d in $GCONV_DIRS; do [ -z "$(ls -A "$d")" ] || { echo "the iconv modules in $d are still there"; exit 1; }; done
for page in "$@"; do
  cd "p$page"
  FORMWRIGHT_CODEPAGE=$page "$cli" convert -q --no-backup --replace "Caption='$(cat rule.txt)'" form.dfm >out.txt 2>&1 ||
    echo "convert in CP$page: $(cat out.txt)" >>../failed.txt
  FORMWRIGHT_CODEPAGE=$page "$cli" totext form.dfm >text.txt 2>&1 || echo "totext in CP$page: $(cat text.txt)" >>../failed.txt
  cd ..
done
SH
# shellcheck disable=SC2086
GCONV_DIRS="${gconv_dirs[*]}" unshare --mount --map-root-user sh inside.sh "$cli" $pages ||
  fail "the run in the mount namespace failed"
[ ! -s failed.txt ] || fail "$(cat failed.txt)"
for page in $pages; do
  [ -f "p$page/text.txt" ] || continue
  # The caption's value, over however many lines the text writer cut it into.
  got=$(sed -n '/^ *CAPTION =/,/^end/p' "p$page/text.txt" | sed -e '/^end/d' -e 's/CAPTION =//' | tr -d ' +\r\n')
  [ "$got" = "$(cat "p$page/expected.txt")" ] ||
    fail "CP$page: the caption reads '$got', not '$(cat "p$page/expected.txt")'"
done

[ "$failures" = 0 ] || { echo "$failures failures" >&2; exit 1; }
echo "code pages without iconv: ok ($(echo $pages | wc -w) pages)"
