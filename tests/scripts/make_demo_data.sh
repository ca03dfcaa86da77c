#!/usr/bin/env bash
# The demo data of the program tests, made once per build: FOLDER/synthetic holds what run.sh makes
# with the synthetic atlas, FOLDER/chest the demo patient with its chest atlas.
#   make_demo_data.sh FOLDER MAKE-SAMPLES ATLASGEN
set -euo pipefail
folder=$1 make_samples=$2 atlasgen=$3
rm -rf "$folder"
# Both forms hold the same sample series and template scan (they name no path of their own):
# made once and copied, before either atlas is written.
mkdir -p "$folder/synthetic" "$folder/chest"
"$make_samples" "$folder/synthetic/Viewer/Scans/Samples" "$folder/synthetic" >/dev/null 2>&1
cp -a "$folder/synthetic/." "$folder/chest/"
"$atlasgen" "$folder/synthetic" >/dev/null
"$atlasgen" "$folder/chest" --chest >/dev/null
touch "$folder/made"
