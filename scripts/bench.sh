#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (build-bench/) and runs each of them, each printing
# its ratios against its anchors and their targets.
#   scripts/bench.sh [BENCHMARK-ARGUMENTS...]    e.g. --benchmark_min_time=0.5
# VEXA_JOBS limits the parallel build jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF -DVEXA_BENCH=ON >/dev/null
names=()
for source in bench/*.cpp; do names+=("$(basename "$source" .cpp)"); done
cmake --build "$build" -j "${VEXA_JOBS:-$(nproc)}" --target "${names[@]/#/bench_}" >/dev/null

for name in "${names[@]}"; do
  echo "== $name"
  if [ "$name" = document_frame ] || [ "$name" = volume_slices ] || [ "$name" = atlas_elements ] ||
     [ "$name" = volume_ray_cast ] || [ "$name" = atlas_views ] || [ "$name" = accept_to_atlas ]; then
    scripts/with-xvfb.sh "$build/bench/bench_$name" "$@"  # software OpenGL on a private display
  else
    "$build/bench/bench_$name" "$@"
  fi
  echo
done
