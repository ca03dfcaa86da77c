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
# standard error, a bounded count of log lines); 64 peers from one address renewing the first
# 64 KiB of a 200,000-byte association request, then 64 renewing a 6-byte header announcing 5 MB,
# with the default settings, beside 3 senders one after another (each served; the longest a
# connection is held); 16 peers from 2 addresses holding every slot by dripping 37 bytes a second
# into an object, then 16 sending a C-ECHO every 50 s, with the calling-title allow-list on,
# beside 3 senders (each served); 2,000 refused associations before 120 senders (each sender's
# acceptance and stored object in the log); with 16 idle associations from 2 addresses holding every
# slot for the whole give-way stretch and renewed as soon as they end, a storescu sender at 20 KB/s
# of 3 images, a sender pausing 15 s between 3 images on one association, and 20 senders one a
# second (each image stored; no line blames a peer for the receiver's cut or names none); then
# 64 and 400 peers from 8 addresses renewing associations as fast as they can beside 3 senders
# (each served), once releasing what they are given and once holding it and reopening when refused
# or cut; 16 slots taken by idle peers from 2 addresses younger than the give-way stretch, 16
# echo-holders from 16 addresses, and 3 pausing storers from one address beside 2 lone idle peers
# and renewing newcomers (each sender served, each storer kept); a C-STORE whose command set holds
# 30,000 nested sequences and one whose data set holds 20,000 (both refused, a sender served after);
# 16 peers each keeping up 7.2 KB/s into endless objects beside 8 senders, at the default
# DicomGiveWayBytes and at four times it; at the default settings, 120 idle peers from 119
# addresses reopening when refused or cut beside 23 senders, 40 peers from 40 addresses each storing
# a small object every 3 s beside a scanner pausing 13 s between 3 images and 18 senders, 12 peers
# from 12 addresses reopening at once beside 16 that each echoed once, beside 8 senders, and pairs
# of senders at once, one pair a second, 20 pairs beside idle peers from 42 addresses (each
# sender served, each image of the scanner stored); a device that stored an object retrying
# 20,000 refused associations from its address, 4 at once (the lines about it bounded); 120
# addresses that each stored an object refusing 60 associations each, then a device that stored
# calling a wrong AE title (its first refusal in the log).
# The stop with peers halfway through a request or an
# object connected, and the guard of a sender at an ordinary pace beside idle peers crowding in,
# run at one size. The figures are printed.
# Builds dicom_thread_tests in the sanitizer build of ./test.sh (build-test/).
#   scripts/dicom-load.sh [SENDERSxIMAGES [RANDOMxABORTED [SILENTxDRIPPING [SENDERSxIMAGES [PEERSxMIB
#                         [SILENTxSENDERS [PEERSxSECONDS [CONNECTIONSxATONCE [PEERSxSENDERS
#                         [PEERSxSENDERS [FLOODxSENDERS [SLOTSxSENDS [PEERSxSENDERS [PEERSxSENDERS
#                         [SLOTSxGIVEWAYSECONDS [PEERSxSENDS [PEERSxSENDS [STORERSxSENDS [PEERSxSENDS
#                         [ADDRESSESxPAIRS [REFUSEDxATONCE [STORERSxREFUSED]]]]]]]]]]]]]]]]]]]]]]
#   defaults: 16x200 1000x100 60x16 4x200 4x1536 400x6 16x20 20000x8 64x3 16x3 2000x120 16x20 64x3 400x3 16x10
#             16x8 120x23 40x18 12x8 42x20 20000x4 120x60
# VEXA_JOBS limits the parallel build jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DVEXA_SANITIZE=ON -DVEXA_BENCH=OFF >/dev/null
cmake --build "$build" -j "${VEXA_JOBS:-$(nproc)}" --target dicom_thread_tests dicom_tests >/dev/null
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0"  # as test.sh
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
VEXA_DICOM_LOAD="${1:-16x200}" VEXA_DICOM_FAULTS="${2:-1000x100}" VEXA_DICOM_HOSTILE="${3:-60x16}" \
  VEXA_DICOM_HOSTILE_LOAD="${4:-4x200}" VEXA_DICOM_STREAM="${5:-4x1536}" \
  VEXA_DICOM_SILENT_FLOOD="${6:-400x6}" VEXA_DICOM_SLOW="${7:-16x20}" \
  VEXA_DICOM_CONNECT_CLOSE="${8:-20000x8}" VEXA_DICOM_PARTIAL="${9:-64x3}" VEXA_DICOM_TRICKLE="${10:-16x3}" \
  VEXA_DICOM_LOG_FLOOD="${11:-2000x120}" VEXA_DICOM_GIVE_WAY="${12:-16x20}" VEXA_DICOM_RENEWING="${13:-64x3}" \
  VEXA_DICOM_ADMISSION="${15:-16x10}" VEXA_DICOM_STEADY="${16:-16x8}" \
  VEXA_DICOM_MANY_ADDRESSES="${17:-120x23}" VEXA_DICOM_MANY_STORERS="${18:-40x18}" \
  VEXA_DICOM_FULL_LINE="${19:-12x8}" VEXA_DICOM_PARALLEL="${20:-42x20}" VEXA_DICOM_STORER_FLOOD="${21:-20000x4}" \
  VEXA_DICOM_STORERS_FLOOD="${22:-120x60}" \
  "$build/tests/dicom_thread_tests"
# The renewing crowd once more, larger.
VEXA_DICOM_RENEWING="${14:-400x3}" "$build/tests/dicom_thread_tests" --gtest_filter="*ACrowdRenewingAssociations*"
# Nested command and data sets, then a sender.
"$build/tests/dicom_tests" --gtest_filter="*DeeplyNested*"
