#!/usr/bin/env bash
# The release leg of CI (.ci/run): the Release configuration (-O3) built with -Werror and
# its tests; the Debian package made from that build, checked with lintian, installed,
# run and removed (scripts/package-test.sh); clang-tidy over the sources; the layout of
# the sources (scripts/check-format.sh). Each step stops the leg when it fails.
# Usage: scripts/ci-release.sh [build-folder]   (default build-ci-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-ci-release}
start=$SECONDS
step() { echo "== release leg: $* ($((SECONDS - start)) s)"; }

step "Release build with -Werror, and its tests"
./test.sh "$build" -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_WERROR=ON

step "the Debian package: lintian, install, run, remove"
status=0
scripts/package-test.sh "$build" || status=$?
if [ "$status" = 77 ]; then
  echo "package test: not root, the package was built and checked but not installed"
elif [ "$status" != 0 ]; then
  exit "$status"
fi

step "clang-tidy"
scripts/clang-tidy.sh "$build"

step "formatting"
scripts/check-format.sh
step "done"
