#!/usr/bin/env bash
# A short run of every fuzz target (a few seconds each), as part of ./test.sh; says how long the
# whole of it (the clang build and the runs) took. The seed is fixed, so the smoke run only goes
# over ground a longer run with the same seed has covered: `VEXA_FUZZ_SEED=1 scripts/fuzz.sh 120`
# on an empty build-fuzz/corpus rehearses it.
set -euo pipefail
start=$(date +%s)
VEXA_FUZZ_SEED="${VEXA_FUZZ_SEED:-1}" "$(dirname "$0")/fuzz.sh" "${VEXA_FUZZ_SMOKE_SECONDS:-5}"
seconds=$(($(date +%s) - start))
printf 'Fuzz smoke run: %d:%02d (minutes:seconds)\n' $((seconds / 60)) $((seconds % 60))
