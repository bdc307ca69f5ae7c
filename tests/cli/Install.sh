#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the manual pages and the bash
# completion are where man and bash look for them, and that the installed program runs.
# Usage: Install.sh <build folder>
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/formwright-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for f in share/man/man1/formwright-cli.1 share/bash-completion/completions/formwright-cli; do
  [ -s "$prefix/$f" ] || fail "$f is not installed"
done
if [ -e "$prefix/bin/formwright" ]; then
  [ -s "$prefix/share/man/man1/formwright.1" ] || fail "formwright.1 is not installed beside formwright"
fi
"$prefix/bin/formwright-cli" --version | grep -q '^formwright-cli ' || fail "the installed program does not run"
MANPATH="$prefix/share/man" man -w formwright-cli >/dev/null 2>&1 || ! command -v man >/dev/null ||
  fail "man does not find formwright-cli"
echo ok
