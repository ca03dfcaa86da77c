#!/usr/bin/env bash
# A short run of every fuzz target (a few seconds each), as part of ./test.sh; says how long the
# whole of it (the clang build and the runs) took.
set -euo pipefail
start=$(date +%s)
"$(dirname "$0")/fuzz.sh" "${VEXA_FUZZ_SMOKE_SECONDS:-5}"
seconds=$(($(date +%s) - start))
printf 'Fuzz smoke run: %d:%02d (minutes:seconds)\n' $((seconds / 60)) $((seconds % 60))
