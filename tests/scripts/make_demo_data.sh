#!/usr/bin/env bash
# The demo data of the program tests, made once per build: FOLDER/synthetic holds what run.sh makes
# with the synthetic atlas, FOLDER/chest the demo patient with its chest atlas. FOLDER/chest-atlas
# holds the chest atlas alone, as atlasgen --chest writes it into a folder that is not there yet:
# tracing the phantom takes half a minute under the sanitizers, so the atlas tests read that one
# back instead of writing their own.
#   make_demo_data.sh FOLDER MAKE-SAMPLES ATLASGEN
set -euo pipefail
folder=$1 make_samples=$2 atlasgen=$3
rm -rf "$folder"
"$atlasgen" "$folder/chest-atlas" --chest >/dev/null
# Both forms hold the same sample series and template scan (they name no path of their own):
# made once and copied, before either atlas is written.
mkdir -p "$folder/synthetic" "$folder/chest"
"$make_samples" "$folder/synthetic/Viewer/Scans/Samples" "$folder/synthetic" >/dev/null 2>&1
cp -a "$folder/synthetic/." "$folder/chest/"
"$atlasgen" "$folder/synthetic" >/dev/null
cp -a "$folder/chest-atlas/." "$folder/chest/"
touch "$folder/made"
