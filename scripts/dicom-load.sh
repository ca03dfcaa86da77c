#!/usr/bin/env bash
# The DICOM receiver's load, fault and hostile-peer tests at full size (the test run uses smaller
# ones): 16 storescu processes x 200 images at once beside a silent connection, a half PDU and a
# connection of random bytes; 1,000 random-byte connections and 100 storescu --abort runs;
# 60 silent connections reopened as they close and 16 associations dripping 100 bytes a second
# (from another loopback address) while 4 storescu senders send 200 images each (every image
# received, datasets byte-equal); 4 peers streaming 1.5 GB objects that never end (each ends at
# its time-out), with the resident memory before and at the peak; 400 silent connections, reopened
# as they close, beside 6 senders (each served); 16 peers at 16 loopback addresses dripping 100
# bytes every 20 s inside one object (each aborted below the least transfer rate, then a sender is
# served); 20,000 connections closed before their request, 8 at once (no slot taken, nothing on
# standard error, a bounded count of log lines). The figures are printed.
# Builds dicom_thread_tests in the sanitizer build of ./test.sh (build-test/).
#   scripts/dicom-load.sh [SENDERSxIMAGES [RANDOMxABORTED [SILENTxDRIPPING [SENDERSxIMAGES [PEERSxMIB
#                         [SILENTxSENDERS [PEERSxSECONDS [CONNECTIONSxATONCE]]]]]]]]
#   defaults: 16x200 1000x100 60x16 4x200 4x1536 400x6 16x20 20000x8
# VEXA_JOBS limits the parallel build jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF >/dev/null
cmake --build "$build" -j "${VEXA_JOBS:-$(nproc)}" --target dicom_thread_tests >/dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"  # as test.sh
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
VEXA_DICOM_LOAD="${1:-16x200}" VEXA_DICOM_FAULTS="${2:-1000x100}" VEXA_DICOM_HOSTILE="${3:-60x16}" \
  VEXA_DICOM_HOSTILE_LOAD="${4:-4x200}" VEXA_DICOM_STREAM="${5:-4x1536}" \
  VEXA_DICOM_SILENT_FLOOD="${6:-400x6}" VEXA_DICOM_SLOW="${7:-16x20}" \
  VEXA_DICOM_CONNECT_CLOSE="${8:-20000x8}" "$build/tests/dicom_thread_tests"
