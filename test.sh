#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# every test: headless ones directly, GL ones under an Xvfb server started here.
#   ./test.sh          the whole run
#   ./test.sh tsan     also the lock, log and thread tests under ThreadSanitizer
# VEXA_JOBS limits the parallel build and test jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh

jobs="${VEXA_JOBS:-$(nproc)}"
build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# The leak check's record of dynamic thread-local blocks guesses a block's bounds from the bytes
# before it, and a block that happens to start 16 bytes into a page gives it bounds it then crashes
# on at exit (seen beside the software GL driver): those blocks are left out of the check.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

ctest --test-dir "$build" -L headless --output-on-failure -j "$jobs"

# A GL test that fails is run once more before it counts: the software driver and the X server
# share the machine with the test, and a slow moment must not fail a test that passed on its own.
scripts/with-xvfb.sh ctest --test-dir "$build" -L gl --output-on-failure --repeat until-pass:2

if [ -x scripts/fuzz-smoke.sh ]; then scripts/fuzz-smoke.sh; fi

if [ "${1:-}" = "tsan" ]; then
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVEXA_TSAN=ON -DVEXA_BENCH=OFF >/dev/null
  cmake --build build-tsan -j "$jobs"
  TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs"
fi
echo "All tests passed."
