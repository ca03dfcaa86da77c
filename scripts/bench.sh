#!/usr/bin/env bash
# Builds the benchmarks in an optimised build (build-bench/) and runs each of them. The data-file
# benchmark runs twice: once with OpenSSL's processor extensions off (AES-NI and the SHA
# extensions: the generic code its targets are set against) and once with them on, for reference.
#   scripts/bench.sh [BENCHMARK-ARGUMENTS...]    e.g. --benchmark_min_time=0.5
# VEXA_JOBS limits the parallel build jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF -DVEXA_BENCH=ON >/dev/null
names=()
for source in bench/*.cpp; do names+=("$(basename "$source" .cpp)"); done
cmake --build "$build" -j "${VEXA_JOBS:-$(nproc)}" --target "${names[@]/#/bench_}" >/dev/null

generic="~0x200000000000000:~0x20000000"
for name in "${names[@]}"; do
  echo "== $name"
  if [ "$name" = data_files ]; then
    echo "-- OpenSSL generic (OPENSSL_ia32cap=$generic)"
    OPENSSL_ia32cap="$generic" "$build/bench/bench_$name" "$@"
    echo
    echo "-- OpenSSL with its processor extensions (reference)"
    "$build/bench/bench_$name" --benchmark_filter='Sha256|Aes' "$@"
  elif [ "$name" = document_frame ]; then
    scripts/with-xvfb.sh "$build/bench/bench_$name" "$@"  # software OpenGL on a private display
  else
    "$build/bench/bench_$name" "$@"
  fi
  echo
done
