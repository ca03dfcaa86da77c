#include "core/Encryptor.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {
// Every stream starts from the reset state, so every stream uses the same keystream bytes from its
// start: they are made once, kept (up to kCachedKeystreamBytes) and XORed in from there, and only
// what lies beyond runs the generator, one byte after the other.
// The generator value at every kCheckpointSpacing-th cached byte gives the value at a position in
// the cache (GeneratorValue) without running from the start.
constexpr std::size_t kCheckpointSpacing = 4096;
// A string record's block is read in pieces from this size on, each as large as all before it.
constexpr uint32_t kFirstBlockPiece = 4096;

struct Position {
  uint64_t offset = 0;  // keystream bytes since the last reset
  // The generator at offset; kept only from the end of the cached bytes on.
  int32_t value = 0;
  uint32_t phase = 0;
};

struct Keystream {
  DescramblerKeys keys;
  Position now;
  Position saved;
  std::vector<uint8_t> cached;       // the keystream from the reset state
  std::vector<int32_t> checkpoints;  // the value at k * kCheckpointSpacing, for each such cached offset
  int32_t cached_end_value = 0;      // the value at cached.size()
};

// Signed 32-bit arithmetic that wraps instead of overflowing.
int32_t WrappingMultiply(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// XORs the bytes with the generator's keystream from value and phase on, and moves both on.
// remainder(product) is product % modulus; the keys are copied to locals, which the bytes cannot alias.
template <typename Remainder>
void RunGenerator(const DescramblerKeys& keys, Remainder remainder, int32_t& value, uint32_t& phase, uint8_t* bytes,
                  std::size_t length) {
  const int32_t multiplier = keys.multiplier;
  const int32_t increment = keys.increment;
  const auto cycle = static_cast<uint32_t>(keys.shifts.size());
  uint8_t shifts[kMaxShiftCycle];
  std::copy(keys.shifts.begin(), keys.shifts.end(), shifts);
  int32_t v = value;
  uint32_t p = phase;
  for (std::size_t i = 0; i < length; ++i) {
    v = WrappingAdd(remainder(WrappingMultiply(v, multiplier)), increment);
    bytes[i] ^= static_cast<uint8_t>(v >> shifts[p]);
    if (++p == cycle) p = 0;
  }
  value = v;
  phase = p;
}

void Generate(const DescramblerKeys& keys, int32_t& value, uint32_t& phase, uint8_t* bytes, std::size_t length) {
  const int32_t modulus = keys.modulus;
  // Each byte's value needs the one before, so the remainder's division sets the pace. Above 2^30
  // the quotient of any 32-bit product is -1, 0 or 1, and a subtraction or addition gives the same
  // remainder (with the product's sign, as C's % does) without dividing.
  if (modulus > (1 << 30))
    RunGenerator(
        keys,
        [modulus](int32_t product) {
          return product >= modulus ? product - modulus : product <= -modulus ? product + modulus : product;
        },
        value, phase, bytes, length);
  else
    RunGenerator(keys, [modulus](int32_t product) { return product % modulus; }, value, phase, bytes, length);
}

uint32_t PhaseAt(const Keystream& state, uint64_t offset) {
  return static_cast<uint32_t>(offset % state.keys.shifts.size());
}

// Runs the cached keystream on to `size` bytes (at most kCachedKeystreamBytes).
void GrowCache(Keystream& state, std::size_t size) {
  std::vector<uint8_t>& cached = state.cached;
  if (size <= cached.size()) return;
  try {
    if (size > cached.capacity())
      cached.reserve(std::min(kCachedKeystreamBytes, std::max(size, 2 * cached.capacity())));
  } catch (const std::bad_alloc&) {
    return;  // no room to keep more: the generator runs on from the end of what is kept
  }
  std::size_t at = cached.size();
  cached.resize(size, 0);
  int32_t value = state.cached_end_value;
  uint32_t phase = PhaseAt(state, at);
  while (at < size) {
    const std::size_t next = std::min(size, (at / kCheckpointSpacing + 1) * kCheckpointSpacing);
    Generate(state.keys, value, phase, cached.data() + at, next - at);
    at = next;
    if (at % kCheckpointSpacing == 0) state.checkpoints.push_back(value);
  }
  state.cached_end_value = value;
}

void XorBytes(uint8_t* bytes, const uint8_t* key, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) bytes[i] ^= key[i];
}

// Back to offset 0 with value = seed % modulus, phase 0.
void Restart(Keystream& state) {
  const int32_t start = state.keys.seed % state.keys.modulus;
  state.now = Position{0, start, 0};
  if (state.cached.empty()) {
    state.cached_end_value = start;
    state.checkpoints.assign(1, start);
  }
}

Keystream& State() {
  static Keystream state = [] {
    Keystream initial;
    initial.keys = Encryptor::BuiltInKeys();
    Restart(initial);
    return initial;
  }();
  return state;
}

void ReadScrambled(std::istream& in, char* bytes, std::streamsize count) {
  in.read(bytes, count);
  Encryptor::Decrypt(bytes, static_cast<int32_t>(count));
}

// Moves the keystream on by count bytes, XORing them into bytes unless bytes is nullptr.
void Advance(uint8_t* bytes, std::size_t count) {
  Keystream& state = State();
  Position& now = state.now;
  if (now.offset <= state.cached.size()) {
    GrowCache(state, static_cast<std::size_t>(
                         std::min<uint64_t>(now.offset + count, kCachedKeystreamBytes)));
    const std::size_t cached = std::min<std::size_t>(count, state.cached.size() - now.offset);
    if (bytes != nullptr) {
      XorBytes(bytes, state.cached.data() + now.offset, cached);
      bytes += cached;
    }
    count -= cached;
    now.offset += cached;
    if (now.offset == state.cached.size()) {
      now.value = state.cached_end_value;
      now.phase = PhaseAt(state, now.offset);
    }
  }
  now.offset += count;
  if (bytes != nullptr) {
    Generate(state.keys, now.value, now.phase, bytes, count);
    return;
  }
  uint8_t scratch[kCheckpointSpacing];
  while (count > 0) {
    const std::size_t step = std::min(count, sizeof scratch);
    Generate(state.keys, now.value, now.phase, scratch, step);
    count -= step;
  }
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
  Keystream& state = State();
  state.keys = keys;
  state.cached.clear();
  state.cached.shrink_to_fit();
  Restart(state);
  state.saved = state.now;  // a position of the old keystream means nothing in the new one
  return true;
}

const DescramblerKeys& CurrentKeys() { return State().keys; }

void ResetKeystream() { Restart(State()); }

void Decrypt(void* buffer, int32_t length) {
  if (length <= 0) return;
  Advance(static_cast<uint8_t*>(buffer), static_cast<std::size_t>(length));
}

void Skip(int32_t length) {
  if (length <= 0) return;
  Advance(nullptr, static_cast<std::size_t>(length));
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

void SavePosition() { State().saved = State().now; }

void RestorePosition() { State().now = State().saved; }

int32_t GeneratorValue() {
  const Keystream& state = State();
  const Position& now = state.now;
  if (now.offset >= state.cached.size()) return now.value;
  const std::size_t checkpoint = static_cast<std::size_t>(now.offset / kCheckpointSpacing);
  int32_t value = state.checkpoints[checkpoint];
  uint32_t phase = PhaseAt(state, checkpoint * kCheckpointSpacing);
  uint8_t scratch[kCheckpointSpacing] = {};
  Generate(state.keys, value, phase, scratch, static_cast<std::size_t>(now.offset % kCheckpointSpacing));
  return value;
}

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
  // The block grows as its bytes arrive: a damaged size must not cost a megabyte of zeroed room.
  std::string block;
  uint32_t got = 0;
  while (got < block_size) {
    const uint32_t piece = std::min(block_size - got, std::max(got, kFirstBlockPiece));
    block.resize(got + piece);
    in.read(&block[got], piece);
    const auto arrived = static_cast<uint32_t>(in.gcount());
    Encryptor::Decrypt(&block[got], static_cast<int32_t>(arrived));
    got += arrived;
    if (arrived != piece) break;
  }
  if (got != block_size) return Encryptor::Skip(static_cast<int32_t>(block_size - got));
  block.resize(text_length < block_size ? text_length : block_size);
  text = std::move(block);
}
