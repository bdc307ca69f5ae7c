#!/usr/bin/env bash
# Installs what is missing, builds the release configuration, converts a scratch copy of
# the bundled example forms and shows what happened to one of them.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
formwright_install_deps

build=build-release
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target formwright-cli
cli="$build/cli/formwright-cli"

scratch=scratch/run-$(date +%Y%m%d-%H%M%S)
mkdir -p "$scratch"
cp -R examples/forms "$scratch/"
sample="$scratch/forms/frames/Toolbar.DFM"

echo
echo "== $sample before (text form):"
"$cli" totext "$sample"
echo
echo "== formwright-cli convert $scratch/forms --subdirs"
status=0
# Settings of their own, so a run never reads or changes the user's rules.
"$cli" convert "$scratch/forms" --subdirs --config examples/Convert.cfg || status=$?
echo
echo "== $sample after:"
"$cli" totext "$sample"
echo
echo "Backups (*.~df) and the converted forms are in $scratch/forms."
# One example file is not a form, so the run reports one error (exit code 1) by design.
[ "$status" -le 1 ]
