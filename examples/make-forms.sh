#!/usr/bin/env bash
# Regenerates the binary example forms in examples/forms from their text sources in
# examples/src with our own converter. Usage: examples/make-forms.sh [formwright-cli]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "${1:-$here/../build/cli/formwright-cli}")
cd "$here"
rm -rf forms
mkdir -p forms/dialogs/settings forms/frames
"$cli" tobinary src/Orders.txt -o forms/Orders.dfm
"$cli" tobinary src/dialogs/About.txt -o forms/dialogs/About.dfm
"$cli" tobinary src/dialogs/settings/Options.txt -o forms/dialogs/settings/Options.dfm
# Upper-case extension: the mask "*.dfm" finds it all the same.
"$cli" tobinary src/frames/Toolbar.txt -o forms/frames/Toolbar.DFM
# Not a form: the run counts it as an error and leaves it alone.
cp src/dialogs/Notes.txt forms/dialogs/Notes.dfm
