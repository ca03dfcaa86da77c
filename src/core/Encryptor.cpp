#include "core/Encryptor.h"

#include <algorithm>
#include <utility>

namespace {
struct Keystream {
  DescramblerKeys keys;
  int32_t value = 0;
  uint32_t phase = 0;
  int32_t saved_value = 0;
  uint32_t saved_phase = 0;
};

// Signed 32-bit arithmetic that wraps instead of overflowing.
int32_t WrappingMultiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

Keystream& State() {
  static Keystream state = [] {
    Keystream initial;
    initial.keys = Encryptor::BuiltInKeys();
    initial.value = initial.keys.seed % initial.keys.modulus;
    return initial;
  }();
  return state;
}

// XORs the bytes with the keystream from the state's position and moves the position on.
// remainder(product) is product % modulus; the keys are copied to locals, which the bytes cannot alias.
template <typename Remainder>
void Run(Keystream& state, uint8_t* bytes, int32_t length, Remainder remainder) {
  const int32_t multiplier = state.keys.multiplier;
  const int32_t increment = state.keys.increment;
  const auto cycle = static_cast<uint32_t>(state.keys.shifts.size());
  uint8_t shifts[kMaxShiftCycle];
  std::copy(state.keys.shifts.begin(), state.keys.shifts.end(), shifts);
  int32_t value = state.value;
  uint32_t phase = state.phase;
  for (int32_t i = 0; i < length; ++i) {
    value = WrappingAdd(remainder(WrappingMultiply(value, multiplier)), increment);
    bytes[i] ^= static_cast<uint8_t>(value >> shifts[phase]);
    if (++phase == cycle) phase = 0;
  }
  state.value = value;
  state.phase = phase;
}

void ReadScrambled(std::istream& in, char* bytes, std::streamsize count) {
  in.read(bytes, count);
  Encryptor::Decrypt(bytes, static_cast<int32_t>(count));
}

uint32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
}  // namespace

bool AreValidDescramblerKeys(const DescramblerKeys& keys) {
  if (keys.modulus < 1 || keys.header.size() != kStreamHeaderSize) return false;
  if (keys.shifts.empty() || keys.shifts.size() > kMaxShiftCycle) return false;
  for (uint8_t shift : keys.shifts)
    if (shift > 31) return false;
  return true;
}

namespace Encryptor {

const DescramblerKeys& BuiltInKeys() {
  static const DescramblerKeys keys{1511506142, 1103515245, 2147483647, 12345, {16, 9, 21, 5, 13}, "VEXA-DATA1"};
  return keys;
}

bool Configure(const DescramblerKeys& keys) {
  if (!AreValidDescramblerKeys(keys)) return false;
  State().keys = keys;
  ResetKeystream();
  return true;
}

const DescramblerKeys& CurrentKeys() { return State().keys; }

void ResetKeystream() {
  Keystream& state = State();
  state.value = state.keys.seed % state.keys.modulus;
  state.phase = 0;
}

void Decrypt(void* buffer, int32_t length) {
  if (length <= 0) return;
  Keystream& state = State();
  const int32_t modulus = state.keys.modulus;
  // Each byte's value needs the one before, so the remainder's division sets the pace. Above 2^30
  // the quotient of any 32-bit product is -1, 0 or 1, and a subtraction or addition gives the same
  // remainder (with the product's sign, as C's % does) without dividing.
  if (modulus > (1 << 30))
    Run(state, static_cast<uint8_t*>(buffer), length, [modulus](int32_t product) {
      return product >= modulus ? product - modulus : product <= -modulus ? product + modulus : product;
    });
  else
    Run(state, static_cast<uint8_t*>(buffer), length, [modulus](int32_t product) { return product % modulus; });
}

void BeginStream(std::istream& in) {
  ResetKeystream();
  char header[kStreamHeaderSize];
  in.read(header, kStreamHeaderSize);
}

BufferResult Reset(File& file) {
  ResetKeystream();
  return file.Put(State().keys.header.data(), kStreamHeaderSize);
}

void SavePosition() {
  Keystream& state = State();
  state.saved_value = state.value;
  state.saved_phase = state.phase;
}

void RestorePosition() {
  Keystream& state = State();
  state.value = state.saved_value;
  state.phase = state.saved_phase;
}

int32_t GeneratorValue() { return State().value; }

}  // namespace Encryptor

void ReadEncryptedString(std::istream& in, std::string& text) {
  unsigned char field[4] = {};
  if (!in.good()) return;
  ReadScrambled(in, reinterpret_cast<char*>(field), 4);
  const uint32_t block_size = LittleEndian32(field);
  if (!in.good()) return;
  ReadScrambled(in, reinterpret_cast<char*>(field), 4);
  const uint32_t text_length = LittleEndian32(field);
  if (!in.good() || block_size > kMaxLengthPrefixedBlock) return;
  std::string block(block_size, '\0');
  ReadScrambled(in, &block[0], block_size);
  if (static_cast<uint32_t>(in.gcount()) != block_size) return;
  block.resize(text_length < block_size ? text_length : block_size);
  text = std::move(block);
}
