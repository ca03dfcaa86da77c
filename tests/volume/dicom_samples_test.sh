#!/usr/bin/env bash
# Writes the sample series with vexa-make-samples and reads them back with vexa-datatool dicom:
# each series as the import assembles it, the damaged files skipped with their reasons.
# Usage: dicom_samples_test.sh PATH-TO-MAKE-SAMPLES PATH-TO-DATATOOL
set -euo pipefail
make_samples=$(realpath "$1")
tool=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
"$make_samples" samples base || fail "vexa-make-samples exited $?"
report=$("$tool" dicom samples 2>errors.txt) || fail "vexa-datatool dicom exited $?: $(cat errors.txt)"
expect() { grep -qE "$1" <<<"$report" || fail "no line matching '$1' in:"$'\n'"$report"; }

root='1\.2\.826\.0\.1\.3680043\.9\.7002'
# The demo chest: air at about -1000 HU outside the body, bone at 600 to 700 HU.
expect "^series $root\.1\.1 CT: 512x512x120 voxels, spacing 0\.7 0\.7 2\.5, values -10[0-9][0-9]\.\.7[0-9][0-9], 120 images, 120 planes$"
expect "^series $root\.2\.1 MR: 16x16x12 voxels, .* values 300\.\.2500,"
expect "^series $root\.3\.1 CT: 16x16x6 voxels, .* values 0\.\.200,"
expect "^series $root\.4\.1 CT: 16x16x10 voxels, .* 12 images, 10 planes; 2 images of another orientation were left out$"
# Five axial and five sagittal images: the sagittal half, first in key order, was stacked (and here
# refused for sharing one position); the half nearest axial is kept now.
expect "^series $root\.5\.1 CT: 16x16x5 voxels, .* 10 images, 5 planes; 5 images of another orientation were left out$"
expect "^series $root\.6\.1 CT: 16x16x4 voxels, .* 4 images, 4 planes"
# An image position that is not a number would put its plane out of order.
expect "^series $root\.8\.1 CT: 4 images, no volume: samples/nan/1\.dcm: its Image Position \(Patient\) \"-80\\\\-80\\\\nan\" is not three numbers$"
expect "^series $root\.11\.1 RTDOSE: 16x16x20 voxels, spacing 0\.75 0\.5 2\.5, values 0\.\.3\.999, 1 images, 20 planes"
expect "^series $root\.7\.1 CT: 4 images, no volume: two images at position z = 0 mm$"
expect "^series $root\.12\.1 CT: 3 images, no volume: samples/damaged/undecodable\.dcm: JPEG Baseline not decodable$"
expect "^series $root\.13\.1 CT: 16x16x4 voxels, spacing 0\.75 0\.5 2, values 0\.\.3255, 4 images, 4 planes$"
expect "^series $root\.14\.1 CT: 16x16x4 voxels, spacing 0\.75 0\.5 2, values 0\.\.3255, 4 images, 4 planes$"
expect "^series $root\.15\.1\.2\.3\.4\.5\.6\.7\.8\.9\.10\.11\.12\.13 CT: 16x16x3 voxels, spacing 0\.75 0\.5 2,"
expect "^series $root\.16\.1 CT: 1 images, no volume: samples/video/0\.dcm: MPEG-2 video is not an image series$"
expect "^series $root\.17\.1 RTDOSE: 16x16x20 voxels, spacing 0\.75 0\.5 2\.5, values 0\.\.10\.09, 2 images, 20 planes$"
expect "^series $root\.18\.1 RTDOSE: 16x16x1 voxels, .* values 0\.\.0\.05, 1 images, 1 planes$"
expect "^series $root\.19\.1 CT: 4 images, no volume: four images at position z = 12\.5 mm$"
expect "^series $root\.20\.1 CT: 16x16x3 voxels, .* 3 images, 3 planes$"
expect "^series $root\.21\.1 CT: 1 images, no volume: samples/colour/0\.dcm: not a greyscale image \(RGB\)$"
expect "^series $root\.22\.1 CT: 16x16x3 voxels, spacing 0\.75 0\.5 2, values 0\.\.2255, 3 images, 3 planes$"
expect "^series $root\.23\.1 RTDOSE: 16x16x5 voxels, spacing 0\.75 0\.5 2\.5, values 0\.7\.\.0\.70004, 1 images, 5 planes$"
expect "^series $root\.24\.1 CT: 16x16x3 voxels, .* 3 images, 3 planes$"
# Series that are not one axial stack at one step: each assembled as scanned and said, or refused
# with the reason. The sagittal half of the mixed series was stacked as the scan; the sagittal
# series and the tilted one were shown without a word; the Enhanced CT was refused for a pixel
# spacing it states in its functional groups; the change of step was told as twenty missing images.
chest_values='spacing 0\.7 0\.7 2\.5, values -1000\.\.1000'
while IFS='|' read -r series line; do
  expect "^series $root\.$series\.1 CT: $line\$"
done <<CASES
25|16x16x20 voxels, spacing 0\.75 0\.5 2\.5, values 0\.\.60, 40 images, 20 planes; 20 images of another orientation were left out
26|20 images, no volume: its images are sagittal; the views show axial series
27|32x32x20 voxels, $chest_values, 20 images, 20 planes; acquired with a gantry tilt of 15°: shown without correction, sheared by that angle
28|32x32x40 voxels, $chest_values, 1 images, 40 planes
29|32x32x40 voxels, $chest_values, 40 images, 40 planes
31|40 images, no volume: the step changes from 2\.5 mm to 5 mm at z = -47\.5 mm
CASES
[ "$(grep -c "^series $root\.10\.1 " <<<"$report")" -eq 2 ] || fail "two patients of one ID: $report"
expect "^skipped samples/damaged/no-sop-uid\.dcm: no SOP Instance UID$"
expect "^skipped samples/damaged/truncated\.dcm: the file is cut short$"
expect "^skipped samples/damaged/notes\.txt: not a DICOM file$"
expect "^skipped samples/damaged/deflated-zeros\.dcm: not a DICOM file$"
expect "^skipped samples/copies/again/1\.dcm: the same SOP Instance UID as samples/copies/1\.dcm, which is kept$"
expect "^371 files filed, 5 skipped, 31 series$"
# Memory that runs out is said in words: the toolkit's own error ("unknown(192): Failed to allocate
# memory for image.") reached the user. The demo CT (512x512x120, 126 MB of floats) is read under a
# cap on the address space 32 MB above the least the tool starts and reads the files in. A tool
# built with AddressSanitizer cannot start under any such cap (its shadow memory is reserved
# whole), so the check is the release tools' only.
least=64
while [ $least -lt 1024 ] && ! prlimit --as=$((least << 20)) "$tool" dicom samples/ct 2>/dev/null | grep -q "files filed"; do
  least=$((least + 16))
done
if [ $least -lt 1024 ]; then
  capped=$(prlimit --as=$(((least + 32) << 20)) "$tool" dicom samples/ct 2>&1) || fail "under a memory cap: exited $?: $capped"
  grep -qE "^series $root\.1\.1 CT: 120 images, no volume: the volume does not fit in memory$" <<<"$capped" \
    || fail "under a memory cap of $((least + 32)) MB: $capped"
  # Memory that runs out while an image is decoded is said in words too: the toolkit's allocations
  # that find no memory gave "pixel data missing or damaged" or "... not decodable". One sound
  # 2048 x 2048 slice, as stored and (with the toolkit's own tools) deflated and JPEG lossless, is
  # read under caps 4 MB apart, from the least above up to the first that gives its volume.
  "$make_samples" --ct-size 2048 --ct-slices 1 large large-base >/dev/null || fail "vexa-make-samples --ct-size 2048 exited $?"
  mkdir -p capped/plain
  cp large/ct/part0/0.dcm capped/plain/0.dcm
  if command -v dcmconv >/dev/null; then
    mkdir -p capped/deflated && dcmconv +td capped/plain/0.dcm capped/deflated/0.dcm || fail "dcmconv +td exited $?"
  fi
  if command -v dcmcjpeg >/dev/null; then
    mkdir -p capped/jpeg-lossless && dcmcjpeg +e1 capped/plain/0.dcm capped/jpeg-lossless/0.dcm || fail "dcmcjpeg exited $?"
  fi
  for kind in capped/*; do
    for ((cap = least; cap < least + 256; cap += 4)); do
      answer=$(prlimit --as=$((cap << 20)) "$tool" dicom "$kind" 2>&1 | grep -E "^(series|skipped) " | head -n 1) || true
      case "$answer" in
        *"CT: 2048x2048x1 voxels"*) break ;;
        *": the volume does not fit in memory") ;;
        *) fail "$kind under a memory cap of $cap MB: '$answer'" ;;
      esac
    done
  done
else
  echo "The memory cap checks are left out: the tool does not start under a cap of 1 GB of address space"
fi
# The import fuzz target's seeds: a sound file of every transfer syntax the import reads, of one
# frame and of three, and an 8-bit slice mapped by a Modality LUT that reverses it into 12 bits,
# each its own series, each a volume of all its frames.
"$make_samples" --fuzz-seeds seeds || fail "vexa-make-samples --fuzz-seeds exited $?"
seeds=$("$tool" dicom seeds 2>&1) || fail "vexa-datatool dicom seeds exited $?: $seeds"
grep -qx "25 files filed, 0 skipped, 25 series" <<<"$seeds" || fail "the fuzz seeds: $seeds"
[ "$(grep -cE "^series .* CT: 8x8x1 voxels, .* 1 images, 1 planes$" <<<"$seeds")" -eq 13 ] || fail "single frames: $seeds"
[ "$(grep -cE "^series .* RTDOSE: 8x8x3 voxels, .* 1 images, 3 planes$" <<<"$seeds")" -eq 12 ] || fail "three frames: $seeds"
grep -qE "^series $root\.30\.25 CT: 8x8x1 voxels, .* values 159\.\.4095, 1 images, 1 planes$" <<<"$seeds" || fail "mapped: $seeds"
[ -s base/Viewer/Scans/S5.tiny ] || fail "no template scan"
grep -q "SeriesInstanceUID=\"1.2.826.0.1.3680043.9.7002.1.1\"" base/Viewer/Scans/5/SeriesInstanceUID.xml \
  || fail "scan 5 names the CT series"
echo "DICOM sample checks passed"
