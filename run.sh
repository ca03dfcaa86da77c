#!/usr/bin/env bash
# Installs what is missing, makes a release build, makes the demo data once, starts the demo's
# link server on a free loopback port (it writes that port into build/app/Port.cfg and names
# 127.0.0.1 in build/app/Viewer/Viewer.ini; it serves the demo structures' text pages of
# demo/linkserver/pages and keeps the drawings the program uploads in build/app/LinkServerUploads,
# its own folder beside its config) and then the program from build/app; the server ends with it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# The build's own lines go to its log; the console shows how far it is (the "[ 42%]" of make,
# the "[420/1000]" of Ninja) and the log's last lines only when the build fails.
mkdir -p build
build_log=build/build.log
echo "Building the program in build/ (the first build takes several minutes; its output: $build_log)"

# Reads the build's lines and shows its progress: on a terminal one line rewritten in place, cut to
# the terminal's width so that it never wraps; elsewhere (a log, a pipe) a plain line each tenth.
show_progress() {
  local line percent tenths_shown=-1 width
  width=$(tput cols 2>/dev/null || echo 80)
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
      percent=${BASH_REMATCH[1]}
    elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      percent=$((BASH_REMATCH[1] * 100 / BASH_REMATCH[2]))
    elif [[ $line == "-- "* ]]; then
      percent=-1  # CMake's own lines before the first step: shown on a terminal only
    else
      continue
    fi
    if [ -t 1 ]; then
      printf '\r\033[K%s' "${line:0:width-1}"
    elif ((percent >= 0 && percent / 10 > tenths_shown)); then
      tenths_shown=$((percent / 10))
      echo "$line"
    fi
  done
  if [ -t 1 ]; then printf '\r\033[K'; fi
}

if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF -DVEXA_BENCH=OFF &&
       cmake --build build -j "$(nproc)"; } 2>&1 | tee "$build_log" | show_progress; then
  tail -n 30 "$build_log" >&2
  echo "The build failed: the lines above end its output, the whole of it is in $build_log" >&2
  exit 1
fi

# The demo data, made once into the folder the program reads: the sample series (the CT series
# of body area 5 is read from under Viewer/Scans, then kept as a set file in Images) and the
# template scan first, then the demo patient's atlas of body area 5 (the chest) with its element
# file and the saved scene (Viewer/Zodu/Dazo5.xml) that Accept opens, whose slice description
# (SliceThicknesses.xml) must be the one kept. Newer samples drop the series kept in Images.
app=build/app
if [ ! -f "$app/Viewer/Zodu/B5.zip.tiny" ] || [ ! -f "$app/Viewer/Scans/S5.tiny" ] ||
   [ ! -f "$app/Viewer/Zodu/Dazo5.xml" ] || [ "$app/vexa-make-samples" -nt "$app/Viewer/Scans/S5.tiny" ]; then
  echo "Making the demo data in $app/Viewer/"
  rm -f "$app"/Images/Series.*.set
  "$app/vexa-make-samples" "$app/Viewer/Scans/Samples" "$app" >/dev/null
  build/demo/atlasgen/atlasgen "$app" --chest >/dev/null
elif [ build/demo/atlasgen/atlasgen -nt "$app/Viewer/Zodu/Dazo5.xml" ]; then
  # A newer generator may write more of the atlas or the saved scene: made again over the old.
  build/demo/atlasgen/atlasgen "$app" --chest >/dev/null
fi
mkdir -p "$app/Images"

ready=$(mktemp)
build/app/vexa-linkserver --config-folder build/app --folder demo/linkserver/pages >"$ready" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$ready"' EXIT
# The server prints its port once Port.cfg and Viewer.ini are written.
until grep -q '^Listening on ' "$ready"; do
  kill -0 "$server" 2>/dev/null || { echo "The demo link server did not start" >&2; exit 1; }
  sleep 0.1
done
build/app/vexa "$@"
