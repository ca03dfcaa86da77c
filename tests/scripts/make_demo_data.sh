#!/usr/bin/env bash
# The demo data of the program tests, made once per build: FOLDER/synthetic holds what run.sh makes
# with the synthetic atlas, FOLDER/chest the demo patient with its chest atlas.
#   make_demo_data.sh FOLDER MAKE-SAMPLES ATLASGEN
set -euo pipefail
folder=$1 make_samples=$2 atlasgen=$3
rm -rf "$folder"
for kind in synthetic chest; do
  mkdir -p "$folder/$kind"
  "$make_samples" "$folder/$kind/Viewer/Scans/Samples" "$folder/$kind" >/dev/null 2>&1
done
"$atlasgen" "$folder/synthetic" >/dev/null
"$atlasgen" "$folder/chest" --chest >/dev/null
touch "$folder/made"
