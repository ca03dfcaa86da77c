#!/usr/bin/env bash
# What a newcomer meets on the command line of the tools: each answers --help with its usage on
# standard output and a wrong use with a line saying what is wrong, then its usage, on standard
# error (status 2); the sample maker prints nothing of the DICOM library's, and atlasgen --chest
# makes its atlas in an empty folder.
#   tool_usage_test.sh DATATOOL MAKE-SAMPLES ATLASGEN ATLASDUMP LINKSERVER SIGN-UPDATE
set -euo pipefail
datatool=$(realpath "$1") make_samples=$(realpath "$2") atlasgen=$(realpath "$3")
atlasdump=$(realpath "$4") linkserver=$(realpath "$5") sign_update=$(realpath "$6")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# Runs a command line into out.txt and err.txt; its status in $status.
run() {
  status=0
  "$@" </dev/null >out.txt 2>err.txt || status=$?
}

# tool, its --help's word that shows the options are listed, a wrong use of it
while IFS='|' read -r tool listed wrong; do
  run "$tool" --help
  name=$(basename "$tool")
  [ "$status" -eq 0 ] || fail "$name --help exited $status"
  head -n 1 out.txt | grep -q "^usage: $name " || fail "$name --help: no usage on standard output: $(cat out.txt)"
  grep -q -- "$listed" out.txt || fail "$name --help does not list $listed: $(cat out.txt)"
  [ ! -s err.txt ] || fail "$name --help wrote to standard error: $(cat err.txt)"
  # shellcheck disable=SC2086  # the wrong use is words
  run "$tool" $wrong
  [ "$status" -eq 2 ] || fail "$name $wrong exited $status, expected 2"
  head -n 1 err.txt | grep -q "^$name: " || fail "$name $wrong does not say first what is wrong: $(cat err.txt)"
  grep -q "^usage: $name " err.txt || fail "$name $wrong: no usage on standard error: $(cat err.txt)"
  [ "$(grep -c "^usage: " err.txt)" -le 1 ] || fail "$name $wrong: the usage more than once: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$name $wrong wrote to standard output: $(cat out.txt)"
  [ ! -e ./--no-such-option ] || fail "$name $wrong made a folder of the option's name"
  rm -rf ./--no-such-option
done <<EOF
$datatool|dicom PATH|--no-such-option
$datatool|dicom PATH|sha1
$make_samples|--ct-slices N|--no-such-option folder
$make_samples|--ct-slices N|--ct-slices zero a b
$atlasgen|--chest|out --no-such-option 1
$atlasgen|--chest|out --slices
$atlasdump|--check MANIFEST|folder --no-such-option 1
$atlasdump|--check MANIFEST|--no-such-option
$linkserver|--config-folder DIR|--no-such-option 1
$linkserver|--misbehave KIND|--help 1 --port
$linkserver|--uploads-folder DIR|--port 70000
$sign_update|--new-key KEYFILE|--no-such-option key
$sign_update|--new-key KEYFILE|--new-key a b
EOF

# The sample maker's own words or nothing: the DICOM library's notes (the JPEG-LS encoder's
# "I: configuration flag set ..." on every image) stay off the console.
run "$make_samples" --ct-slices 4 --ct-size 32 samples base
[ "$status" -eq 0 ] || fail "vexa-make-samples exited $status: $(cat err.txt)"
[ ! -s out.txt ] && [ ! -s err.txt ] || fail "vexa-make-samples printed: $(cat out.txt err.txt)"
[ -f samples/jpegls/0.dcm ] || fail "vexa-make-samples wrote no JPEG-LS sample"

# atlasgen --chest in an empty folder makes the demo patient's atlas and its manifest.
mkdir empty
run "$atlasgen" empty --chest
[ "$status" -eq 0 ] || fail "atlasgen empty --chest exited $status: $(cat out.txt err.txt)"
[ -s empty/manifest.json ] || fail "atlasgen empty --chest wrote no manifest"
[ -s empty/Viewer/Zodu/Dazo5.xml ] || fail "atlasgen empty --chest wrote no saved scene"
# ... and in a folder that is not there yet.
run "$atlasgen" new/chest --chest
[ "$status" -eq 0 ] && [ -s new/chest/manifest.json ] || fail "atlasgen new/chest --chest exited $status: $(cat out.txt err.txt)"

[ "$failures" -eq 0 ] || { echo "$failures failed" >&2; exit 1; }
echo "tool usage: all passed"
