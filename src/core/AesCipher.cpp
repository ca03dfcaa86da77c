#include "core/AesCipher.h"

#include <array>
#include <cctype>
#include <cstring>

#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {
// Doubling in GF(2^8) with the reduction polynomial x^8 + x^4 + x^3 + x + 1 (0x1b).
constexpr uint8_t Xtime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ (0x1b & -(x >> 7))); }

constexpr uint8_t RotateLeft(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

// The S-box: the multiplicative inverse (0 for 0) followed by the affine transformation. 3
// generates the multiplicative group, so walking p through its powers while q walks through the
// powers of its inverse visits every non-zero p with q = 1/p.
constexpr std::array<uint8_t, 256> MakeSBox() {
  std::array<uint8_t, 256> box{};
  box[0] = 0x63;
  uint8_t p = 1;
  uint8_t q = 1;
  do {
    p = static_cast<uint8_t>(p ^ Xtime(p));  // p * 3
    q = static_cast<uint8_t>(q ^ (q << 1));  // q / 3: multiply by 0xF6, the inverse of 3
    q = static_cast<uint8_t>(q ^ (q << 2));
    q = static_cast<uint8_t>(q ^ (q << 4));
    if (q & 0x80) q ^= 0x09;
    box[p] = static_cast<uint8_t>(q ^ RotateLeft(q, 1) ^ RotateLeft(q, 2) ^ RotateLeft(q, 3) ^ RotateLeft(q, 4) ^ 0x63);
  } while (p != 1);
  return box;
}

constexpr std::array<uint8_t, 256> Invert(const std::array<uint8_t, 256>& box) {
  std::array<uint8_t, 256> inverse{};
  for (int x = 0; x < 256; ++x) inverse[box[x]] = static_cast<uint8_t>(x);
  return inverse;
}

constexpr std::array<uint8_t, 256> kSBox = MakeSBox();
constexpr std::array<uint8_t, 256> kInverseSBox = Invert(kSBox);

// Column mixing works on the four bytes of a column side by side in one 32-bit word (byte r of
// the column in bits 8r..8r+7); each byte is still doubled on its own.
inline uint32_t LoadColumn(const uint8_t* a) {
  return static_cast<uint32_t>(a[0]) | static_cast<uint32_t>(a[1]) << 8 | static_cast<uint32_t>(a[2]) << 16 |
         static_cast<uint32_t>(a[3]) << 24;
}

inline void StoreColumn(uint32_t column, uint8_t* a) {
  a[0] = static_cast<uint8_t>(column);
  a[1] = static_cast<uint8_t>(column >> 8);
  a[2] = static_cast<uint8_t>(column >> 16);
  a[3] = static_cast<uint8_t>(column >> 24);
}

// Xtime of each of the four bytes.
inline uint32_t Xtime4(uint32_t x) {
  const uint32_t high = x & 0x80808080u;
  return ((x ^ high) << 1) ^ ((high - (high >> 7)) & 0x1B1B1B1Bu);  // 0x80 - 0x01 = 0x7F covers 0x1B
}

// Byte r of the result is byte r + n (mod 4) of the column.
inline uint32_t RotateBytes(uint32_t column, int n) { return (column >> (8 * n)) | (column << (32 - 8 * n)); }

// MixColumns: byte r becomes 2 a[r] + 3 a[r+1] + a[r+2] + a[r+3] = Xtime(a[r] ^ a[r+1]) ^ a[r+1] ^ a[r+2] ^ a[r+3].
inline uint32_t MixColumn(uint32_t a) {
  const uint32_t next = RotateBytes(a, 1);
  return Xtime4(a ^ next) ^ next ^ RotateBytes(a, 2) ^ RotateBytes(a, 3);
}

// InvMixColumns: multiplying by {04}x^2 + {05} first turns it into MixColumns.
inline uint32_t InverseMixColumn(uint32_t a) { return MixColumn(a ^ Xtime4(Xtime4(a ^ RotateBytes(a, 2)))); }

inline uint8_t RowOf(uint32_t column, int row) { return static_cast<uint8_t>(column >> (8 * row)); }

// SubBytes and ShiftRows together on the state's four columns: row r of column c takes the
// substituted row r of column c + r.
inline void SubShift(const uint32_t* in, uint32_t* out) {
  for (int c = 0; c < 4; ++c)
    out[c] = static_cast<uint32_t>(kSBox[RowOf(in[c], 0)]) | static_cast<uint32_t>(kSBox[RowOf(in[(c + 1) & 3], 1)]) << 8 |
             static_cast<uint32_t>(kSBox[RowOf(in[(c + 2) & 3], 2)]) << 16 |
             static_cast<uint32_t>(kSBox[RowOf(in[(c + 3) & 3], 3)]) << 24;
}

// InvShiftRows and InvSubBytes together: row r of column c takes the substituted row r of column c - r.
inline void InverseSubShift(const uint32_t* in, uint32_t* out) {
  for (int c = 0; c < 4; ++c)
    out[c] = static_cast<uint32_t>(kInverseSBox[RowOf(in[c], 0)]) |
             static_cast<uint32_t>(kInverseSBox[RowOf(in[(c + 3) & 3], 1)]) << 8 |
             static_cast<uint32_t>(kInverseSBox[RowOf(in[(c + 2) & 3], 2)]) << 16 |
             static_cast<uint32_t>(kInverseSBox[RowOf(in[(c + 1) & 3], 3)]) << 24;
}

inline void XorBlock(uint8_t* target, const uint8_t* other) {
  for (int i = 0; i < 16; ++i) target[i] ^= other[i];
}

bool IsHexText(const std::string& text, std::size_t count) {
  if (text.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

void Wipe(uint8_t* bytes, std::size_t count) {
  volatile uint8_t* target = bytes;
  for (std::size_t i = 0; i < count; ++i) target[i] = 0;
}
}  // namespace

AesCipher::AesCipher(const std::string& key_text, const std::string& chaining_text, int32_t mode) : mode_(mode) {
  const std::size_t length = key_text.size();
  if ((length != 32 && length != 48 && length != 64) || !IsHexText(key_text, length)) {
    LOG_FAILURE("AesCipher::AesCipher",
                FormatString("key text of %zu characters refused: 32, 48 or 64 hexadecimal digits expected", length));
    return;
  }
  if (mode == kChained && !IsHexText(chaining_text, 32)) {
    LOG_FAILURE("AesCipher::AesCipher", FormatString("chaining text of %zu characters refused: 32 hexadecimal digits "
                                                     "expected at its start",
                                                     chaining_text.size()));
    return;
  }
  const std::vector<uint8_t> key = HexToBytes(key_text);
  std::memcpy(key_, key.data(), key.size());
  key_words_ = static_cast<uint8_t>(length / 8);
  rounds_ = static_cast<uint8_t>(key_words_ + 6);
  ExpandKey();
  if (mode == kChained) {
    const std::vector<uint8_t> chaining = HexToBytes(chaining_text.substr(0, 32));
    std::memcpy(chaining_block_, chaining.data(), sizeof chaining_block_);
  }
}

AesCipher::~AesCipher() {
  Wipe(round_keys_, sizeof round_keys_);
  Wipe(key_, sizeof key_);
}

void AesCipher::ExpandKey() {
  const int words = 4 * (rounds_ + 1);
  std::memcpy(round_keys_, key_, 4u * key_words_);
  uint8_t round_constant = 1;
  for (int i = key_words_; i < words; ++i) {
    uint8_t temp[4];
    std::memcpy(temp, round_keys_ + 4 * (i - 1), 4);
    if (i % key_words_ == 0) {
      const uint8_t first = temp[0];  // RotWord, SubWord, then the round constant
      temp[0] = static_cast<uint8_t>(kSBox[temp[1]] ^ round_constant);
      temp[1] = kSBox[temp[2]];
      temp[2] = kSBox[temp[3]];
      temp[3] = kSBox[first];
      round_constant = Xtime(round_constant);
    } else if (key_words_ > 6 && i % key_words_ == 4) {
      for (uint8_t& b : temp) b = kSBox[b];
    }
    for (int j = 0; j < 4; ++j) round_keys_[4 * i + j] = round_keys_[4 * (i - key_words_) + j] ^ temp[j];
  }
}

void AesCipher::EncipherBlock(const uint8_t in[16], uint8_t out[16]) const {
  uint32_t s[4];
  uint32_t t[4];
  for (int c = 0; c < 4; ++c) s[c] = LoadColumn(in + 4 * c) ^ LoadColumn(round_keys_ + 4 * c);
  for (int round = 1; round < rounds_; ++round) {
    const uint8_t* key = round_keys_ + 16 * round;
    SubShift(s, t);
    for (int c = 0; c < 4; ++c) s[c] = MixColumn(t[c]) ^ LoadColumn(key + 4 * c);
  }
  SubShift(s, t);
  const uint8_t* last = round_keys_ + 16 * rounds_;
  for (int c = 0; c < 4; ++c) StoreColumn(t[c] ^ LoadColumn(last + 4 * c), out + 4 * c);
}

// N blocks side by side, round by round: the blocks do not depend on each other, so the
// processor overlaps their work.
template <int N>
void AesCipher::DecipherBlocks(const uint8_t* in, uint8_t* out) const {
  uint32_t s[N][4];
  uint32_t t[N][4];
  const uint8_t* last = round_keys_ + 16 * rounds_;
  for (int b = 0; b < N; ++b)
    for (int c = 0; c < 4; ++c) s[b][c] = LoadColumn(in + 16 * b + 4 * c) ^ LoadColumn(last + 4 * c);
  for (int round = rounds_ - 1; round > 0; --round) {
    const uint8_t* key = round_keys_ + 16 * round;
    for (int b = 0; b < N; ++b) {
      InverseSubShift(s[b], t[b]);
      for (int c = 0; c < 4; ++c) s[b][c] = InverseMixColumn(t[b][c] ^ LoadColumn(key + 4 * c));
    }
  }
  for (int b = 0; b < N; ++b) {
    InverseSubShift(s[b], t[b]);
    for (int c = 0; c < 4; ++c) StoreColumn(t[b][c] ^ LoadColumn(round_keys_ + 4 * c), out + 16 * b + 4 * c);
  }
}

bool AesCipher::EncryptBuffer(std::vector<uint8_t>& data, std::vector<uint8_t>& result) const {
  if (!Ready()) return false;
  data.resize((data.size() + 15) / 16 * 16, 0);
  result.resize(data.size());
  uint8_t chain[16] = {};
  if (mode_ == kChained) std::memcpy(chain, chaining_block_, 16);
  for (std::size_t at = 0; at < data.size(); at += 16) {
    uint8_t block[16];
    std::memcpy(block, data.data() + at, 16);
    if (mode_ == kChained) XorBlock(block, chain);
    EncipherBlock(block, result.data() + at);
    if (mode_ == kChained) std::memcpy(chain, result.data() + at, 16);
  }
  return true;
}

bool AesCipher::DecryptBuffer(const std::vector<uint8_t>& data, std::vector<uint8_t>& result) const {
  if (!Ready()) return false;
  result.resize(data.size());  // no reallocation when result is data
  const std::size_t whole = data.size() / 16 * 16;
  uint8_t chain[16] = {};
  if (mode_ == kChained) std::memcpy(chain, chaining_block_, 16);
  for (std::size_t at = 0; at < whole;) {
    const std::size_t blocks = whole - at >= 16 * kInterleave ? kInterleave : 1;
    uint8_t cipher[16 * kInterleave];
    std::memcpy(cipher, data.data() + at, 16 * blocks);  // kept before result may overwrite it
    if (blocks == kInterleave)
      DecipherBlocks<kInterleave>(cipher, result.data() + at);
    else
      DecipherBlocks<1>(cipher, result.data() + at);
    if (mode_ == kChained) {
      for (std::size_t b = 0; b < blocks; ++b) XorBlock(result.data() + at + 16 * b, b == 0 ? chain : cipher + 16 * (b - 1));
      std::memcpy(chain, cipher + 16 * (blocks - 1), 16);
    }
    at += 16 * blocks;
  }
  if (&result != &data) std::copy(data.begin() + static_cast<std::ptrdiff_t>(whole), data.end(), result.begin() + static_cast<std::ptrdiff_t>(whole));
  return true;
}
