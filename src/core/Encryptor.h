// core/Encryptor.h
// The data-file descrambler: one process-wide XOR keystream that every reader of a scrambled data
// file resets at the start of its stream and that then runs on across all reads of that stream.
// The same call scrambles and descrambles. A scrambled stream is a 10-byte header (not scrambled,
// skipped by readers) followed by the body, every byte XORed with the keystream in stream order.
//
// Keystream, per byte: value = (value * multiplier) % modulus + increment in signed 32-bit
// arithmetic that wraps; key byte = low 8 bits of (value >> shift[phase]); phase steps through
// the shift cycle. Reset: value = seed % modulus, phase 0. The constants are keys: they come from
// the data-keys settings (DataKeys.h) and default to the values the program's data are made with.
// The first kCachedKeystreamBytes of the keystream after a reset, which every stream shares, are
// kept once made, so descrambling them again costs an XOR with the kept bytes.
//
// Unguarded process-wide state: main thread only.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "core/File.h"

struct DescramblerKeys {
  int32_t seed;
  int32_t multiplier;
  int32_t modulus;             // 1 or more
  int32_t increment;
  std::vector<uint8_t> shifts;  // the phase cycle: 1 to kMaxShiftCycle right-shifts, each 0..31
  std::string header;           // exactly kStreamHeaderSize bytes
};

constexpr uint32_t kStreamHeaderSize = 10;
constexpr std::size_t kMaxShiftCycle = 16;
constexpr std::size_t kCachedKeystreamBytes = 8 << 20;

// True when the keys meet the limits stated at the fields.
bool AreValidDescramblerKeys(const DescramblerKeys& keys);

namespace Encryptor {

// The built-in constants (the defaults of the settings).
const DescramblerKeys& BuiltInKeys();
// Installs constants that AreValidDescramblerKeys accepts (others are refused: false, nothing
// changes) and resets the keystream to its start state.
[[nodiscard]] bool Configure(const DescramblerKeys& keys);
const DescramblerKeys& CurrentKeys();

// Back to the start state: value = seed % modulus, phase 0.
void ResetKeystream();
// XORs length bytes in place with the next keystream bytes; 0 or below does nothing. Descrambling
// a body in several calls gives the same bytes as one call over all of it.
void Decrypt(void* buffer, int32_t length);
// Moves the keystream on by length bytes, as Decrypt would; 0 or below does nothing.
void Skip(int32_t length);
// Resets the keystream and reads the header bytes from the stream, unscrambled, discarding them.
void BeginStream(std::istream& in);
// Resets the keystream and writes the header text at the File's position (on a File just loaded
// this covers the stream's own header and leaves the position at the first body byte).
BufferResult Reset(File& file);

// One slot for a keystream position, for a reader that must not disturb a stream in progress.
void SavePosition();
void RestorePosition();

// The current generator value (the server link mixes it into a seed; it never changes it).
int32_t GeneratorValue();

}  // namespace Encryptor

// Reads one string record from a scrambled stream (uint32 block size, uint32 text length, the
// block), descrambling each field right after reading it. Each field is read only while the
// stream is good; an attempted read advances the keystream by the field's full width. A block
// above kMaxLengthPrefixedBlock, a failed stream or a block cut short leave the text as it was;
// otherwise the text is the block's first text-length bytes (cut to the block).
void ReadEncryptedString(std::istream& in, std::string& text);
