#!/usr/bin/env bash
# The installer under Wine, silently, in a Wine prefix of its own: per user with the programs
# put on PATH, then per machine; each time formwright-cli.exe --version runs from the
# installed folder and converts a form there, and the uninstaller leaves nothing of ours.
#   scripts/windows-installer-test.sh <formwright-x.y.z-setup.exe> <version>
set -euo pipefail
setup="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
version="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
export FORMWRIGHT_WINEPREFIX="$work/prefix"
trap '"$here/wine-run.sh" --stop; rm -rf "$work"' EXIT
wine() { "$here/wine-run.sh" "$@"; }
server="$(dirname "$(readlink -f /usr/lib/wine/wine64 2>/dev/null || echo /usr/lib/wine/wine64)")/wineserver"
[ -x "$server" ] || server=wineserver
waitall() { WINEPREFIX="$FORMWRIGHT_WINEPREFIX" "$server" -w; }
fail() { echo "FAILED: $*" >&2; exit 1; }
regvalue() {  # regvalue <key> <name>: the value, or nothing
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"  || true
}
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Formwright'

check_install() {  # check_install <mode> <root key> <expect on PATH: yes|no> <environment key>
  local mode="$1" root="$2" onpath="$3" envkey="$4"
  wine "$setup" /S "/$mode" $([ "$onpath" = yes ] && echo /PATH)
  waitall
  local dir
  dir="$(regvalue "$root\\$key" InstallLocation)"
  [ -n "$dir" ] || fail "$mode: no InstallLocation in $root\\$key"
  local unix
  unix="$(wine winepath -u "$dir" 2>/dev/null | tr -d '\r')"
  for f in formwright-cli.exe formwright-cli-dict.exe Convert.lgf uninstall.exe; do
    [ -f "$unix/$f" ] || fail "$mode: $f missing in $dir"
  done
  local out
  out="$(wine "$dir\\formwright-cli.exe" --version | tr -d '\r')"
  [ "$out" = "formwright-cli $version" ] || fail "$mode: --version said '$out'"
  # The installed programs work on a form and hand dict to their neighbour.
  cp "$here/../examples/forms/Orders.dfm" "$work/Orders.dfm"
  (cd "$work" && wine "$dir\\formwright-cli.exe" totext Orders.dfm -o form.txt) || fail "$mode: totext"
  grep -q '^object ' "$work/form.txt" || fail "$mode: totext gave no form text"
  rm -f "$work/form.txt"
  wine "$dir\\formwright-cli.exe" dict info "$dir\\Convert.lgf" | grep -q . || fail "$mode: dict info"
  find "$FORMWRIGHT_WINEPREFIX/drive_c" -path '*Formwright/Formwright command line.lnk' | grep -q . ||
    fail "$mode: no Start menu entry"
  local path
  path="$(regvalue "$envkey" Path)"
  if [ "$onpath" = yes ]; then
    case ";$path;" in *";$dir;"*) ;; *) fail "$mode: $dir not on PATH ($path)" ;; esac
  else
    case ";$path;" in *";$dir;"*) fail "$mode: put on PATH unasked" ;; esac
  fi
  echo "installed ($mode): $dir"

  wine "$dir\\uninstall.exe" /S "/$mode"
  waitall
  sleep 1
  waitall
  for f in formwright-cli.exe formwright-cli-dict.exe Convert.lgf uninstall.exe; do
    [ ! -e "$unix/$f" ] || fail "$mode: $f left after uninstall"
  done
  [ ! -d "$unix" ] || fail "$mode: folder $dir left after uninstall"
  [ -z "$(regvalue "$root\\$key" InstallLocation)" ] || fail "$mode: uninstall key left"
  path="$(regvalue "$envkey" Path)"
  case ";$path;" in *";$dir;"*) fail "$mode: $dir left on PATH" ;; esac
  echo "uninstalled ($mode)"
}

check_install CurrentUser HKCU yes 'HKCU\Environment'
check_install AllUsers HKLM no 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
echo "installer: all checks passed"
