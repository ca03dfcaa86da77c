#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer in build-fuzz/ and runs each for a given time.
#   scripts/fuzz.sh [SECONDS-PER-TARGET [TARGET...]]    default: 300 seconds, every target
#   scripts/fuzz.sh --build                            only builds every target (./test.sh does so early)
# Without named targets it also feeds the DICOM receiver damaged conversations over loopback for
# the same time (a test of dicom_tests, built with the sanitizers in build-test/).
# VEXA_JOBS limits the parallel build jobs and the targets fuzzed at once (default: every processor).
# Each target starts from its seeds in tests/fuzz/seeds/<target>/ and keeps what it finds in
# build-fuzz/corpus/<target>/; a crashing input is saved as fuzz-out/<target>-crash-... .
# VEXA_FUZZ_SEED fixes the fuzzer's random seed and the receiver's (default 0: a new seed each run),
# so that a short run repeats what a longer run with the same seed and an empty corpus went through.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build ]; then
  build_only=1
  shift
fi
seconds=${1:-300}
shift || true

build=build-fuzz
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"  # as test.sh: a new tree is built with Ninja
# Light optimisation and line tables only, the usual settings for fuzzing: the tree takes a fifth
# less processor time to build than with -O2 -g, and the sanitizers' reports still name file and line.
flags="-O1 -gline-tables-only -DNDEBUG"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON -DVEXA_TESTS=OFF \
  -DVEXA_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" >/dev/null
targets=("$@")
build_targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
  build_targets=(vexa_fuzz_targets)
fi
build_start=$(date +%s)
cmake --build "$build" -j "${VEXA_JOBS:-$(nproc)}" --target "${build_targets[@]}"
echo "Fuzz targets built in $(($(date +%s) - build_start))s"
if [ "$build_only" = 1 ]; then exit 0; fi

mkdir -p fuzz-out
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"  # as test.sh
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# One target on one processor: the targets run side by side, as many at once as there are jobs.
fuzz_target() {
  local target=$1
  local corpus="$build/corpus/$target" log="$build/$target.log"
  mkdir -p "$corpus"
  # A damaged length field must never turn into a large allocation: 64 MB is far above any
  # honest need of inputs this short. They are the bounds the DICOM import states for inputs of
  # 8 KB too (tests/fuzz/fuzz_dicom_import.cpp): 10 s, no allocation above 64 MB, 1 GB resident.
  if ! "$build/tests/fuzz/$target" "$corpus" "tests/fuzz/seeds/$target" -max_total_time="$seconds" -seed="${VEXA_FUZZ_SEED:-0}" -max_len=8192 \
      -malloc_limit_mb=64 -rss_limit_mb=1024 -timeout=10 -artifact_prefix="fuzz-out/$target-" \
      -print_final_stats=1 >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "Fuzz target $target failed; the input is in fuzz-out/" >&2
    return 1
  fi
  echo "Fuzzed $target for ${seconds}s: $(grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$log" | tr '\n' ' ')"
}
parallel="${VEXA_JOBS:-$(nproc)}"
failed=0
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || failed=1; done
  fuzz_target "$target" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
[ "$failed" = 0 ] || exit 1

if [ $# -eq 0 ]; then
  echo "Fuzzing the DICOM receiver over loopback for ${seconds}s"
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF >/dev/null
  cmake --build build-test -j "${VEXA_JOBS:-$(nproc)}" --target dicom_tests >/dev/null
  # A fixed fuzzer seed fixes the damaged conversations' seed too (0 leaves it new each run).
  if [ "${VEXA_FUZZ_SEED:-0}" != 0 ]; then export VEXA_DICOM_FUZZ_SEED="$VEXA_FUZZ_SEED"; fi
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" VEXA_DICOM_FUZZ_SECONDS="$seconds" \
    build-test/tests/dicom_tests --gtest_filter='StoreSCPFuzz.*' --gtest_brief=1
fi
