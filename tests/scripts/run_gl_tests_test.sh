#!/usr/bin/env bash
# Checks scripts/run-gl-tests.sh with a stand-in test program: which cases it runs again, what it
# then reports, and its exit status.
#   run_gl_tests_test.sh RUN-GL-TESTS-SCRIPT
set -uo pipefail
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The stand-in lists A.One, A.Two and A.Three (a parameterised name); FIRST and SECOND say how its
# first and second runs go: "pass", "fail-two" (One passes, Two fails, a crash before Three),
# "leak" (every case passes, the program still fails) or "fail".
cat >"$work/fake_tests" <<'PROGRAM'
#!/usr/bin/env bash
filter=""
for a in "$@"; do
  case $a in
    --gtest_list_tests) printf 'A.\n  One\n  Two\n  Three  # GetParam() = 1\n'; exit 0 ;;
    --gtest_filter=*) filter=${a#--gtest_filter=} ;;
  esac
done
runs=$(($(cat "$STATE/runs" 2>/dev/null || echo 0) + 1))
echo "$runs" >"$STATE/runs"
echo "$filter" >"$STATE/filter$runs"
[ -n "$DISPLAY" ] || exit 3
if [ "$runs" -eq 1 ]; then how=$FIRST; else how=$SECOND; fi
case $how in
  pass) for t in One Two Three; do echo "[ RUN      ] A.$t"; echo "[       OK ] A.$t (1 ms)"; done ;;
  fail-two) echo "[ RUN      ] A.One"; printf 'output without an end of line'; echo "[       OK ] A.One (1 ms)"
            echo "[ RUN      ] A.Two"; echo "[  FAILED  ] A.Two (1 ms)"; exit 1 ;;
  leak) for t in One Two Three; do echo "[ RUN      ] A.$t"; echo "[       OK ] A.$t (1 ms)"; done; exit 1 ;;
  fail) echo "[ RUN      ] A.One"; echo "[  FAILED  ] A.One (1 ms)"; exit 1 ;;
esac
PROGRAM
chmod +x "$work/fake_tests"

failures=0
# first second | exit status, runs, filter of the second run, retry log
check() {
  local first=$1 second=$2 status=$3 runs=$4 filter=$5 log=$6
  local state="$work/$first-$second"
  mkdir -p "$state"
  STATE=$state FIRST=$first SECOND=$second "$runner" "$state/retried" "$work/fake_tests" >"$state/out" 2>&1
  local got_status=$?
  local got_runs got_filter="" got_log=""
  got_runs=$(cat "$state/runs")
  [ -e "$state/filter2" ] && got_filter=$(cat "$state/filter2")
  [ -e "$state/retried" ] && got_log=$(cat "$state/retried")
  if [ "$got_status/$got_runs/$got_filter/$got_log" != "$status/$runs/$filter/$log" ]; then
    echo "FAILED: $first then $second: got status $got_status, $got_runs runs, second filter '$got_filter', log '$got_log'"
    echo "        expected status $status, $runs runs, second filter '$filter', log '$log'"
    sed 's/^/        | /' "$state/out"
    failures=$((failures + 1))
  fi
}
check pass     pass 0 1 ""            ""
check fail-two pass 0 2 "A.Three:A.Two" "fake_tests: A.Two"
check fail-two fail 1 2 "A.Three:A.Two" ""
check leak     pass 0 2 ""            "fake_tests: (the whole program)"
check leak     leak 1 2 ""            ""

[ "$failures" -eq 0 ] && echo "All run-gl-tests.sh cases passed."
exit "$failures"
