#!/usr/bin/env bash
# What a newcomer meets on the command line of the tools: each answers --help with its usage on
# standard output and a wrong use with a line saying what is wrong, then its usage, on standard
# error (status 2); a use it cannot carry out (a folder or file that is missing or cannot be made)
# with one line naming it (status 1), never an abort; the sample maker prints nothing of the DICOM
# library's, and atlasgen --chest makes its atlas in an empty folder.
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

# tool, its --help's word that shows the options are listed, a wrong use of it, the line it answers
while IFS='|' read -r tool listed wrong said; do
  run "$tool" --help
  name=$(basename "$tool")
  [ "$status" -eq 0 ] || fail "$name --help exited $status"
  head -n 1 out.txt | grep -q "^usage: $name " || fail "$name --help: no usage on standard output: $(cat out.txt)"
  grep -q -- "$listed" out.txt || fail "$name --help does not list $listed: $(cat out.txt)"
  [ ! -s err.txt ] || fail "$name --help wrote to standard error: $(cat err.txt)"
  # shellcheck disable=SC2086  # the wrong use is words
  run timeout 30 "$tool" $wrong  # a tool that takes the wrong use and runs on fails, not hangs
  [ "$status" -eq 2 ] || fail "$name $wrong exited $status, expected 2"
  [ "$(head -n 1 err.txt)" = "$name: $said" ] || fail "$name $wrong does not say first \"$said\": $(head -n 1 err.txt)"
  grep -q "^usage: $name " err.txt || fail "$name $wrong: no usage on standard error: $(cat err.txt)"
  [ "$(grep -c "^usage: " err.txt)" -le 1 ] || fail "$name $wrong: the usage more than once: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$name $wrong wrote to standard output: $(cat out.txt)"
  [ ! -e ./--no-such-option ] || fail "$name $wrong made a folder of the option's name"
  rm -rf ./--no-such-option
done <<EOF
$datatool|dicom PATH|--no-such-option|--no-such-option: not a command it knows
$datatool|dicom PATH|sha1|sha1: 0 arguments, expected at least 1
$datatool|dicom PATH|--keys|--keys: expected a FILE after it
$datatool|dicom PATH||expected a COMMAND
$datatool|--key HEX|encipher a b --no-such-option|--no-such-option: not an option it knows
$datatool|--key HEX|encipher a b --key zz|--key zz: expected 32, 48 or 64 hexadecimal digits
$datatool|--key HEX|decipher a b --chaining 00|--chaining 00: expected 32 hexadecimal digits
$make_samples|--ct-slices N|--no-such-option folder|--no-such-option: not an option it knows
$make_samples|--ct-slices N|--ct-slices zero a b|--ct-slices zero: expected a whole number from 1 to 4096
$make_samples|--hostile FOLDER|--hostile|--hostile: expected a FOLDER after it
$make_samples|--hostile FOLDER|a b --hostile c|--hostile: expected alone, with its FOLDER after it
$make_samples|--fuzz-seeds FOLDER|--fuzz-seeds|--fuzz-seeds: expected a FOLDER after it
$make_samples|--fuzz-seeds FOLDER|a --fuzz-seeds b|--fuzz-seeds: expected alone, with its FOLDER after it
$atlasgen|--chest|out --no-such-option 1|--no-such-option: not an option it knows
$atlasgen|--chest|out --no-such-option|--no-such-option: not an option it knows
$atlasgen|--chest|out stray|stray: not an option it knows
$atlasgen|--chest|out --slices|--slices: expected a value after it
$atlasdump|--check MANIFEST|folder --no-such-option 1|--no-such-option: not an option it knows
$atlasdump|--check MANIFEST|folder --no-such-option|--no-such-option: not an option it knows
$atlasdump|--check MANIFEST|folder stray|stray: not an option it knows
$atlasdump|--check MANIFEST|folder --area|--area: expected a number after it
$atlasdump|--check MANIFEST|--no-such-option|--no-such-option: expected a FOLDER first
$linkserver|--config-folder DIR|--no-such-option 1|--no-such-option: not an option it knows
$linkserver|--config-folder DIR|--no-such-option|--no-such-option: not an option it knows
$linkserver|--config-folder DIR|stray|stray: not an option it knows
$linkserver|--misbehave KIND|--help 1 --port|--help: not an option it knows
$linkserver|--misbehave KIND|--port|--port: expected a value after it
$linkserver|--uploads-folder DIR|--port 70000|--port 70000: expected 0 to 65535
$linkserver|--idle-timeout SECONDS|--idle-timeout 2s|--idle-timeout 2s: expected a whole number from 1 to 86400
$linkserver|--upload-size-limit BYTES|--upload-size-limit 16777217|--upload-size-limit 16777217: expected a whole number from 1 to 16777216
$linkserver|--upload-count-limit N|--upload-count-limit 0|--upload-count-limit 0: expected a whole number from 1 to 1000000
$linkserver|--upload-total-limit BYTES|--upload-total-limit -1|--upload-total-limit -1: expected a whole number from 1 to 1099511627776
$linkserver|--request-timeout SECONDS|--request-timeout 0|--request-timeout 0: expected a whole number from 1 to 86400
$linkserver|--connections-per-address N|--connections-per-address many|--connections-per-address many: expected a whole number from 1 to 1000000
$linkserver|--upload-count-per-address N|--upload-count-per-address 0|--upload-count-per-address 0: expected a whole number from 1 to 1000000
$linkserver|--upload-bytes-per-address BYTES|--upload-bytes-per-address 1e6|--upload-bytes-per-address 1e6: expected a whole number from 1 to 1099511627776
$linkserver|--update-folder DIR|--update-folder update --request-timeout 5|--request-timeout: expected without --update-folder
$linkserver|--update-folder DIR|--folder pages --update-folder update|--folder: expected without --update-folder
$linkserver|--update-folder DIR|--update-folder update --uploads-folder up|--uploads-folder: expected without --update-folder
$linkserver|--logs-folder DIR|--logs-folder logs|--logs-folder: expected with --update-folder
$sign_update|--new-key KEYFILE|--no-such-option key|--no-such-option: not an option it knows
$sign_update|--new-key KEYFILE|--new-key a b|not the arguments of either use
EOF

# A use a tool cannot carry out: one line "<tool>: <path>: <reason>", the reason in the system's
# words where the system refused, and status 1 (the sample maker ended on an uncaught filesystem
# error, signing an update folder that is not there too, status 134; so did atlasgen on a folder it
# could not make, and the link server started on folders it could not use; atlasdump took a
# manifest it could not read for a wrong use, the data tool said "BufferFileOpenFailed", and
# several lines named no tool or gave no reason). A server that starts anyway is stopped.
touch a-file
mkdir update update-unwritable update-unwritable/update.manifest atlas-unwritable \
  atlas-unwritable/manifest.json config-unwritable config-unwritable/Port.cfg
long=$(printf 'n%.0s' {1..300})
run "$sign_update" --new-key key
[ "$status" -eq 0 ] || fail "vexa-sign-update --new-key key exited $status: $(cat err.txt)"
echo "not a key" >not-a-key
private=$(sed -n 's/^private //p' key)
echo "private ${private:0:40}" >cut-key
echo "private ${private:0:4}x${private:5}" >non-hexadecimal-key
printf 'descrambler.modulus = 0\n' >bad-keys
# a command line, the one line it answers with
while IFS='|' read -r command said; do
  # shellcheck disable=SC2086  # the command line is words
  run timeout 30 $command
  name=$(basename "${command%% *}")
  [ "$status" -eq 1 ] || fail "$name ${command#* } exited $status, expected 1: $(cat err.txt)"
  [ "$(cat err.txt)" = "$said" ] || fail "$name ${command#* }: expected the one line \"$said\": $(cat err.txt)"
  [ ! -s out.txt ] || fail "$name ${command#* } wrote to standard output: $(cat out.txt)"
done <<EOF
$make_samples a-file/samples base|vexa-make-samples: a-file/samples: cannot make the folder: Not a directory
$make_samples samples a-file/base|vexa-make-samples: a-file/base: cannot make the folder: Not a directory
$make_samples --hostile a-file/hostile|vexa-make-samples: a-file/hostile: cannot make the folder: Not a directory
$make_samples --fuzz-seeds a-file/seeds|vexa-make-samples: a-file/seeds: cannot make the folder: Not a directory
$atlasdump no-such-folder|atlasdump: no-such-folder: no such folder
$atlasdump update --check no-such-manifest|atlasdump: no-such-manifest: cannot be read: No such file or directory
$atlasdump no-such-folder --check .|atlasdump: .: cannot be read: Is a directory
$atlasdump update|atlasdump: Viewer/Scans/SliceThicknesses.xml: cannot be read: No such file or directory
$sign_update no-such-folder key|vexa-sign-update: no-such-folder: no such folder
$sign_update update no-such-key|vexa-sign-update: no-such-key: cannot be read: No such file or directory
$sign_update update update|vexa-sign-update: update: cannot be read: Is a directory
$sign_update update not-a-key|vexa-sign-update: not-a-key: holds no private key
$sign_update update cut-key|vexa-sign-update: cut-key: the key is damaged: 40 hexadecimal digits, expected 64
$sign_update update non-hexadecimal-key|vexa-sign-update: non-hexadecimal-key: the key is damaged: its character 5 is not a hexadecimal digit
$sign_update update-unwritable key|vexa-sign-update: update-unwritable/update.manifest: cannot be written: a folder has its name
$sign_update --new-key a-file/key|vexa-sign-update: a-file/key: cannot be written: not a directory
$datatool --keys no-such-keys keys|vexa-datatool: no-such-keys: cannot be read: No such file or directory
$datatool --keys update keys|vexa-datatool: update: cannot be read: Is a directory
$datatool --keys bad-keys keys|vexa-datatool: bad-keys: line 1: descrambler.modulus is not an integer from 1 to 2147483647; the built-in value stays
$datatool sha256 no-such-file|vexa-datatool: no-such-file: cannot be read: No such file or directory
$datatool scramble update out|vexa-datatool: update: cannot be read: Is a directory
$datatool unpack no-such-file out|vexa-datatool: no-such-file: cannot be read: No such file or directory
$datatool pack a-file a-file/packed|vexa-datatool: a-file/packed: cannot be written: not a directory
$atlasgen a-file/atlas|atlasgen: a-file/atlas: cannot make the folder: Not a directory
$atlasgen a-file/atlas --chest|atlasgen: a-file/atlas: cannot make the folder: Not a directory
$atlasgen /proc/atlas|atlasgen: /proc/atlas: cannot make the folder: No such file or directory
$atlasgen $long --slices 1|atlasgen: $long: cannot make the folder: File name too long
$atlasgen atlas-unwritable --slices 1 --structures 1|atlasgen: atlas-unwritable/manifest.json: cannot be written: a folder has its name
$linkserver --folder no-such-pages|vexa-linkserver: no-such-pages: no such folder
$linkserver --update-folder no-such-update|vexa-linkserver: no-such-update: no such folder
$linkserver --update-folder update --logs-folder no-such-logs|vexa-linkserver: no-such-logs: no such folder
$linkserver --uploads-folder a-file/uploads|vexa-linkserver: a-file/uploads: cannot make the folder: Not a directory
$linkserver --config-folder config-unwritable|vexa-linkserver: config-unwritable/Port.cfg: cannot be written: a folder has its name
EOF
# A tool that fails puts none of its files in place, and leaves no staging folder.
[ ! -e atlas-unwritable/Viewer ] || fail "atlasgen put part of an atlas beside a failed manifest"
[ -z "$(find . -name '.*-staging-*')" ] || fail "a staging folder was left: $(find . -name '.*-staging-*')"
rm -rf samples base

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
# In a folder that is not there yet it is run by the build, which makes the program tests' demo
# data so (tests/scripts/make_demo_data.sh), and atlas.chest_dump reads that atlas back.

[ "$failures" -eq 0 ] || { echo "$failures failed" >&2; exit 1; }
echo "tool usage: all passed"
