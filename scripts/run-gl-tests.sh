#!/usr/bin/env bash
# Runs one GL test program under an X server of its own (scripts/with-xvfb.sh) and gives the tests
# that did not pass one more run before they count: the software driver shares the machine with
# other work, and a slow moment must not fail a test that passes on its own. Tests that passed only
# on that second run are named on the output and added, one "program: Suite.Test" a line, to
# RETRY-LOG.
#   scripts/run-gl-tests.sh RETRY-LOG PROGRAM [GOOGLETEST-ARGUMENTS...]
set -uo pipefail
retry_log=$1
program=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
# The software driver draws on the calling thread: GL test programs already run side by side, one
# per processor, and its worker threads only made them contend (a quarter more processor time and
# no sooner done). The pictures are the same either way.
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
first=$(mktemp)
trap 'rm -f "$first"' EXIT

"$here/with-xvfb.sh" "$program" "$@" 2>&1 | tee "$first"
[ "${PIPESTATUS[0]}" -eq 0 ] && exit 0

# The full names of the tests the arguments select, from the program's own list: suite lines end
# in ".", test lines are indented; both may carry a "  # parameter" remark. Disabled tests never run.
listed=$("$program" "$@" --gtest_list_tests | sed 's/  #.*//' |
  awk '/^[^ ]/ { suite = $1; next } /^  / { print suite $1 }' | grep -vE '(^|\.)DISABLED_')
# A test passed when GoogleTest said OK or SKIPPED for it (the marker may follow a test's own
# output on the same line); one that started without either failed or crashed, and those after a
# crash never started.
passed=$(grep -oE '\[ +(OK|SKIPPED) \] [^ ]+' "$first" | sed 's/.*\] //' | sort -u)
started=$(grep -oE '\[ RUN +\] [^ ]+' "$first" | sed 's/.*\] //' | sort -u)
again=$(comm -23 <(sort -u <<<"$listed") <(printf '%s\n' "$passed"))
failed=$(comm -23 <(printf '%s\n' "$started") <(printf '%s\n' "$passed"))

filter=()
if [ -n "$again" ]; then
  filter=("--gtest_filter=$(paste -sd: <<<"$again")")
else
  # Every test passed yet the program failed (a leak found at exit, say): the whole run again.
  failed="(the whole program)"
fi
echo "Running again: $(tr '\n' ' ' <<<"$again")"
if ! "$here/with-xvfb.sh" "$program" "$@" "${filter[@]}"; then
  exit 1
fi
while IFS= read -r name; do
  [ -n "$name" ] || continue
  echo "Passed on retry: $name"
  echo "$(basename "$program"): $name" >>"$retry_log"
done <<<"$failed"
exit 0
