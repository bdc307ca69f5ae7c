#!/usr/bin/env bash
# Installs what is missing, builds the release configuration, converts a scratch copy of
# the bundled example forms and shows what happened to one of them.
# ./run.sh --gui opens the desktop program on such a scratch copy instead (needs a display).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
formwright_install_deps

build=build-release
jobs=$(nproc 2>/dev/null || echo 2)

if [ "${1:-}" = "--gui" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target formwright
  scratch=$PWD/scratch/gui-$(date +%Y%m%d-%H%M%S)
  mkdir -p "$scratch/config/formwright"
  cp -R examples/forms "$scratch/"
  # Settings of its own (the per-user file comes first), with the field on the scratch forms.
  { cat examples/Convert.cfg; printf '\n[Directory]\nDir=%s/forms/*.DFM\n' "$scratch"; } \
    > "$scratch/config/formwright/Convert.cfg"
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: built $build/app/formwright; run it where a desktop is." >&2
    exit 0
  fi
  echo "Forms to play with: $scratch/forms (tick Include subdirectories for the nested ones)."
  XDG_CONFIG_HOME="$scratch/config" exec "$build/app/formwright"
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DFORMWRIGHT_TESTS=OFF >/dev/null
# Everything that is installed, so `cmake --install build-release` works after this.
cmake --build "$build" -j "$jobs"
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
