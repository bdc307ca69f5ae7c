#!/usr/bin/env bash
# CI's Windows leg: the libraries, the cross build with -Werror, the test programs under Wine,
# the installer and the zip with the installer's silent test. .ci/run starts it beside the
# Linux legs and compares the corpus through both builds once both are done.
#   scripts/ci-windows.sh [build folder, default build-ci-windows]
# Half the machine's cores (JOBS overrides): the Linux legs run at the same time.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-ci-windows}"
jobs="${JOBS:-$(( ($(nproc) + 1) / 2 ))}"
start=$(date +%s)
# No Linux build to compare with here: .ci/run runs scripts/windows-corpus.sh afterwards.
FORMWRIGHT_LINUX_BUILD=/nonexistent JOBS="$jobs" \
  scripts/build-windows.sh --test --package "$build" -DFORMWRIGHT_WERROR=ON
echo "Windows leg: $(( $(date +%s) - start )) s with $jobs jobs"
