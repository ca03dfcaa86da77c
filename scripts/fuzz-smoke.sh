#!/usr/bin/env bash
# A short run of every fuzz target (a few seconds each), as part of ./test.sh.
set -euo pipefail
exec "$(dirname "$0")/fuzz.sh" "${VEXA_FUZZ_SMOKE_SECONDS:-5}"
