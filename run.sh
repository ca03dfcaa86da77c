#!/usr/bin/env bash
# Installs what is missing, makes a release build, and starts the program from build/app.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF -DVEXA_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)"
exec build/app/vexa "$@"
