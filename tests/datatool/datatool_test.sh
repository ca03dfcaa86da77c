#!/usr/bin/env bash
# Checks vexa-datatool from the shell: its digests against sha1sum and sha256sum, its AES against
# the openssl command, and its round trips and refusals. Usage: datatool_test.sh PATH-TO-TOOL
set -euo pipefail
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }
upper() { tr '[:lower:]' '[:upper:]'; }
# Runs the tool and expects the given exit status.
expect_status() {
  local want=$1; shift
  local got=0
  "$tool" "$@" >/dev/null 2>&1 || got=$?
  [ "$got" -eq "$want" ] || fail "vexa-datatool $* exited $got, expected $want"
}

head -c 30000 /dev/urandom > random.bin
: > empty.bin
printf 'abc' > abc.txt
"$tool" keys > keys.cfg
keys=(--keys keys.cfg)

# Digests, also over files of several 8192-byte pieces and of no bytes.
for f in random.bin empty.bin abc.txt; do
  [ "$("$tool" sha256 "$f")" = "$(sha256sum "$f" | upper | sed "s/  $(echo "$f" | upper)\$/  $f/")" ] \
    || fail "sha256 of $f"
  [ "$("$tool" sha1 "$f" | cut -d' ' -f1)" = "$(sha1sum "$f" | cut -d' ' -f1 | upper)" ] || fail "sha1 of $f"
done
[ "$("$tool" sha256 random.bin abc.txt | wc -l)" -eq 2 ] || fail "sha256 of two files"
expect_status 1 sha256 missing.bin

# Scrambling: a header, a body unlike the input, and back again.
"$tool" "${keys[@]}" scramble random.bin scrambled.bin
[ "$(head -c 10 scrambled.bin)" = "$(sed -n 's/^descrambler.header = //p' keys.cfg)" ] || fail "scrambled header"
[ "$(stat -c %s scrambled.bin)" -eq 30010 ] || fail "scrambled size"
tail -c +11 scrambled.bin | cmp -s - random.bin && fail "scrambled body equals its input"
"$tool" "${keys[@]}" descramble scrambled.bin descrambled.bin
cmp random.bin descrambled.bin || fail "descramble round trip"
printf '12345' > short.bin
expect_status 1 descramble short.bin out.bin

# AES against openssl, chained and block by block, on a zero-padded buffer.
key=000102030405060708090A0B0C0D0E0F
iv=F0E1D2C3B4A5968778695A4B3C2D1E0F
head -c 100 random.bin > plain.bin
cp plain.bin padded.bin
truncate -s 112 padded.bin
"$tool" encipher plain.bin ours.cbc --key $key --chaining $iv
openssl enc -aes-128-cbc -K $key -iv $iv -nopad -in padded.bin -out theirs.cbc
cmp ours.cbc theirs.cbc || fail "AES-128-CBC differs from openssl"
"$tool" encipher plain.bin ours.ecb --key $key --mode 0
openssl enc -aes-128-ecb -K $key -nopad -in padded.bin -out theirs.ecb
cmp ours.ecb theirs.ecb || fail "AES-128-ECB differs from openssl"
"$tool" decipher ours.cbc back.bin --key $key --chaining $iv
cmp back.bin padded.bin || fail "decipher round trip"

# The element-file keys: key text = the first 32 characters, chaining = SHA-256 of the whole key.
element=$(sed -n 's/^element.key = //p' keys.cfg)
element_iv=$(printf '%s' "$element" | sha256sum | cut -c1-32)
"$tool" "${keys[@]}" encipher plain.bin element.bin
openssl enc -aes-128-cbc -K "${element:0:32}" -iv "$element_iv" -nopad -in padded.bin -out element-openssl.bin
cmp element.bin element-openssl.bin || fail "element-file cipher differs from openssl"
expect_status 1 decipher plain.bin out.bin
expect_status 2 encipher plain.bin out.bin --key 0011
expect_status 2 encipher plain.bin out.bin --mode one

# Compressed records: round trips of shrinking and of incompressible bytes, and damaged records.
printf 'a line of text %d\n' {1..1400} > text.txt
for f in text.txt random.bin; do
  "$tool" pack "$f" packed.bin
  "$tool" unpack packed.bin unpacked.bin
  cmp "$f" unpacked.bin || fail "pack round trip of $f"
done
[ "$(stat -c %s packed.bin)" -gt 8 ] || fail "packed size"
head -c 100 packed.bin > cut.bin
expect_status 1 unpack cut.bin out.bin
expect_status 1 unpack empty.bin out.bin

# Keys files: a bad one is refused with its line, and other keys change the scrambling.
printf 'descrambler.modulus = 0\n' > bad.cfg
expect_status 1 --keys bad.cfg scramble random.bin out.bin
sed 's/^descrambler.seed = .*/descrambler.seed = 7/' keys.cfg > other.cfg
"$tool" --keys other.cfg scramble random.bin other.bin
cmp -s other.bin scrambled.bin && fail "another seed scrambles the same"
expect_status 2 no-such-command
expect_status 2

# A folder of DICOM files: a scanner's CT in a subfolder, a file that is no DICOM beside it.
scanner=/usr/lib/python3/dist-packages/pydicom/data/test_files
mkdir -p dicom/sub
cp "$scanner/CT_small.dcm" dicom/sub/
printf 'not DICOM' > dicom/notes.txt
report=$("$tool" dicom dicom 2>/dev/null)
grep -q '^series [0-9.]* CT: 128x128x1 voxels, spacing 0.6615 0.6615 5, values -896..1167, 1 images' <<<"$report" \
  || fail "dicom report of the CT: $report"
grep -q '^skipped dicom/notes.txt: not a DICOM file$' <<<"$report" || fail "dicom skipped file: $report"
grep -q '^1 files filed, 1 skipped, 1 series$' <<<"$report" || fail "dicom totals: $report"
expect_status 1 dicom missing-folder
# A 1 GB file of zeros (sparse: it takes no disk) is refused from its first bytes, in one line,
# with nothing on the console beside the report.
truncate -s 1G zeros.bin
report=$("$tool" dicom zeros.bin 2>zeros-errors.txt)
[ "$report" = $'skipped zeros.bin: not a DICOM file\n0 files filed, 1 skipped, 0 series' ] || fail "zeros: $report"
[ ! -s zeros-errors.txt ] || fail "zeros on the console: $(head -c 300 zeros-errors.txt)"
echo "vexa-datatool checks passed"
