#!/usr/bin/env bash
# Installs what is missing, builds the program with AddressSanitizer and UndefinedBehaviorSanitizer
# (the tests' own code with AddressSanitizer) and runs every test, one process per suite, each GL
# suite under an Xvfb server of its own, then the DICOM sample check on the release build's tools
# and a short run of every fuzz target.
#   ./test.sh          the whole run
#   ./test.sh tsan     also the lock, log and thread tests under ThreadSanitizer
# VEXA_JOBS limits the parallel build and test jobs (default: every processor).
# At the end, even after a failure, it prints how long each stage took and the GL tests that
# passed only on their second run. A run that wrote into the source tree fails, naming the files.
set -euo pipefail
cd "$(dirname "$0")"

jobs="${VEXA_JOBS:-$(nproc)}"
build=build-test
retry_log="$PWD/$build/gl-passed-on-retry.txt"

stage_times=()
stage_name=""
stage_start=0
start_stage() {
  stage_name=$1
  stage_start=$(date +%s)
}
end_stage() {
  local seconds=$(($(date +%s) - stage_start))
  stage_times+=("$(printf '  %-11s %3d:%02d' "$stage_name" $((seconds / 60)) $((seconds % 60)))")
  stage_name=""
}
report() {
  if [ -n "$stage_name" ]; then
    end_stage
    stage_times[-1]+="  (stopped here)"
  fi
  local total=$(($(date +%s) - run_start))
  stage_times+=("$(printf '  %-11s %3d:%02d' total $((total / 60)) $((total % 60)))")
  echo "Stage times (minutes:seconds):"
  printf '%s\n' "${stage_times[@]}"
  if [ -s "$retry_log" ]; then
    echo "GL tests that passed only on their retry:"
    sed 's/^/  /' "$retry_log"
  fi
}
# The release tools, then the fuzz targets, build in the background at the lowest priority while
# the tests run: they take the processor time the tests leave (a test waiting on its window or its
# peer), and their own stages then find little left to build. Each stage waits
# for its part and builds again in the foreground, which also shows any error. A process group of
# its own, so that the end of the run ends it too, made by job control and not by setsid: a new
# session is a new scheduling group, which Linux shares the processors with evenly whatever its
# processes' nice value, and so took half of a 2-processor machine from the tests.
background_log="$PWD/$build/background-build.log"
release_built="$PWD/$build/background-build.release-done"
background=0
start_background_builds() {
  rm -f "$release_built"
  set -m
  nice -n 19 bash -c '
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF -DVEXA_BENCH=OFF >/dev/null &&
      cmake --build build -j "$1" --target vexa-datatool vexa-make-samples vexa
    touch "$2"
    VEXA_JOBS="$1" scripts/fuzz.sh --build' bash "$jobs" "$release_built" </dev/null >"$background_log" 2>&1 &
  background=$!
  set +m
}
# Waits until the background build has done its part of the stage: the release tools, or all.
wait_for_background() {
  [ "$background" != 0 ] || return 0
  if [ "$1" = release ]; then
    while [ ! -e "$release_built" ] && kill -0 "$background" 2>/dev/null; do sleep 1; done
  else
    wait "$background" || true
    background=0
  fi
}
stop_background_builds() {
  [ "$background" != 0 ] && kill -- -"$background" 2>/dev/null
  return 0
}
run_start=$(date +%s)
trap 'stop_background_builds; report' EXIT

# What git shows as changed or new before the run: a developer's own uncommitted work, which the
# check at the end leaves out. Builds and test output belong under the ignored build trees or a
# test's temporary folder; anything else the run writes is a fault.
tree_status() {
  git status --porcelain --untracked-files=all 2>/dev/null | sort
}
tree_before=$(tree_status)

start_stage install
scripts/setup.sh
end_stage

# The DICOM receiver starts some two hundred threads of 2 MB stacks with every document, and the
# program and its tests make one for nearly every case: more than glibc keeps of freed stacks
# (40 MB), so each thread mapped a new stack and the sanitizers their bookkeeping for it again,
# page by page. Keeping them all for reuse took a third off the processor time of the suites that
# open documents. It changes which memory a thread's stack comes from, nothing a test sees.
export GLIBC_TUNABLES="glibc.pthread.stack_cache_size=1073741824"

start_stage build
# Ninja starts a program's own files while the libraries it links are still being built (make
# waits for each library whole), which keeps every processor busy; a tree made with make keeps it.
export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
end_stage
start_background_builds

# The leak check's record of dynamic thread-local blocks guesses a block's bounds from the bytes
# before it, and a block that happens to start 16 bytes into a page gives it bounds it then crashes
# on at exit (seen beside the software GL driver): those blocks are left out of the check.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The receiver's load suite (LONG_SUITES in tests/CMakeLists.txt) spends its minutes waiting on
# peers and time-outs: in one of the job slots it left half a processor idle for all that time.
# Every other test takes one of the resource file's processors, and CTest has one job more for it.
start_stage headless
processors="$PWD/$build/processors.json"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"processors": [{"id": "all", "slots": %d}]}]}\n' \
  "$jobs" >"$processors"
ctest --test-dir "$build" -L headless --output-on-failure -j "$((jobs + 1))" --resource-spec-file "$processors"
end_stage

# Each GL program starts its own X server (scripts/run-gl-tests.sh), which also runs a failed
# test once more before it counts.
start_stage GL
rm -f "$retry_log"
ctest --test-dir "$build" -L gl --output-on-failure -j "$jobs"
end_stage

# The DICOM import as the release build gives it: optimised, without sanitizers, linked as run.sh
# links it (a linker that drops libraries it sees no use of once left colour images refused for
# false reasons there). Only the programs these checks need are built, in run.sh's tree. Then the
# program itself under a 2 GB address space, which no sanitized build can start in: the program
# tests' cases that name the release build (ProgramUnderAddressLimit), on the sanitized build's
# demo data.
start_stage release
wait_for_background release
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEXA_TESTS=OFF -DVEXA_BENCH=OFF >/dev/null
cmake --build build -j "$jobs" --target vexa-datatool vexa-make-samples vexa
tests/volume/dicom_samples_test.sh build/app/vexa-make-samples build/app/vexa-datatool
VEXA_RELEASE_PROGRAM="$PWD/build/app/vexa" scripts/run-gl-tests.sh "$retry_log" "$build/tests/shell_gl_tests" \
  --gtest_filter='ProgramUnderAddressLimit.*'
end_stage

start_stage "fuzz smoke"
wait_for_background all
scripts/fuzz-smoke.sh
end_stage

if [ "${1:-}" = "tsan" ]; then
  start_stage tsan
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVEXA_TSAN=ON -DVEXA_BENCH=OFF >/dev/null
  cmake --build build-tsan -j "$jobs"
  TSAN_OPTIONS="halt_on_error=1" ctest --test-dir build-tsan -L tsan --output-on-failure -j "$jobs"
  end_stage
fi
start_stage "clean tree"
written=$(comm -13 <(printf '%s\n' "$tree_before") <(tree_status))
if [ -n "$written" ]; then
  echo "The run wrote into the source tree (git status):"
  printf '%s\n' "$written"
  exit 1
fi
end_stage

trap - EXIT
report
echo "All tests passed."
