/*
 * Enciphers and deciphers byte buffers with AES in blocks of 16 bytes, each block alone or chained
 * to the one before it (CBC). The substitution tables are computed at compile time from the field
 * arithmetic. The constructor checks the key text and expands it into round keys; the buffer
 * methods return false unless Ready(), and otherwise only read that state, so a chained call
 * starts again from chaining_block_. Blocks are held column by column: byte r + 4c is row r of
 * column c.
 */
#include "viewer/core/AesCipher.h"

#include <array>
#include <cctype>
#include <cstring>

#include "viewer/core/Log.h"
#include "viewer/core/StringHelpers.h"

namespace {
// Doubling in GF(2^8) with the reduction polynomial x^8 + x^4 + x^3 + x + 1 (0x1b).
constexpr uint8_t Xtime(uint8_t x) { return static_cast<uint8_t>((x << 1) ^ ((x >> 7) * 0x1b)); }

constexpr uint8_t RotateLeft(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

// The S-box: the multiplicative inverse (0 for 0) followed by the affine transformation. 3
// generates the multiplicative group, so walking p through its powers while q walks through the
// powers of its inverse visits every non-zero p with q = 1/p.
constexpr std::array<uint8_t, 256> MakeSBox() {
  std::array<uint8_t, 256> box{};
  box[0] = 0x63;
  uint8_t p = 1;
  uint8_t q = 1;
  // The test comes last because p starts at 1, the value that ends the walk. The first pass gives
  // p = 3 and q = 0xF6 and so fills box[3]; box[1] is filled in the last pass. The walk never
  // reaches 0, hence its separate entry above.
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
  // This fills the whole inverse because the S-box is a permutation: each byte value occurs in it
  // exactly once.
  for (int x = 0; x < 256; ++x) inverse[box[x]] = static_cast<uint8_t>(x);
  return inverse;
}

constexpr std::array<uint8_t, 256> kSBox = MakeSBox();
constexpr std::array<uint8_t, 256> kInverseSBox = Invert(kSBox);

// MixColumns on the column a0..a3, with the round key k0..k3 added.
inline void MixColumn(const uint8_t* a, const uint8_t* k, uint8_t* out) {
  // out[0] comes to 2*a0 + 3*a1 + a2 + a3 in the field, where adding is XOR. out must not overlap
  // a, since a[0] is read again for out[3] after out[0] is written.
  const uint8_t all = a[0] ^ a[1] ^ a[2] ^ a[3];
  out[0] = a[0] ^ all ^ Xtime(a[0] ^ a[1]) ^ k[0];
  out[1] = a[1] ^ all ^ Xtime(a[1] ^ a[2]) ^ k[1];
  out[2] = a[2] ^ all ^ Xtime(a[2] ^ a[3]) ^ k[2];
  out[3] = a[3] ^ all ^ Xtime(a[3] ^ a[0]) ^ k[3];
}

// InvMixColumns on one column: multiplying by {04}x^2 + {05} first turns it into MixColumns.
inline void InverseMixColumn(uint8_t* a) {
  const uint8_t even = Xtime(Xtime(a[0] ^ a[2]));
  const uint8_t odd = Xtime(Xtime(a[1] ^ a[3]));
  // The first byte becomes 5*a0 + 4*a2. A separate array is needed because MixColumn cannot work
  // in place.
  uint8_t pre[4] = {static_cast<uint8_t>(a[0] ^ even), static_cast<uint8_t>(a[1] ^ odd),
                    static_cast<uint8_t>(a[2] ^ even), static_cast<uint8_t>(a[3] ^ odd)};
  static constexpr uint8_t kNoKey[4] = {};
  MixColumn(pre, kNoKey, a);
}

// SubBytes and ShiftRows together: byte r + 4c of the result is S(s[r + 4((c + r) mod 4)]).
inline void SubShift(const uint8_t* s, uint8_t* t) {
  t[0] = kSBox[s[0]], t[1] = kSBox[s[5]], t[2] = kSBox[s[10]], t[3] = kSBox[s[15]];
  t[4] = kSBox[s[4]], t[5] = kSBox[s[9]], t[6] = kSBox[s[14]], t[7] = kSBox[s[3]];
  t[8] = kSBox[s[8]], t[9] = kSBox[s[13]], t[10] = kSBox[s[2]], t[11] = kSBox[s[7]];
  t[12] = kSBox[s[12]], t[13] = kSBox[s[1]], t[14] = kSBox[s[6]], t[15] = kSBox[s[11]];
}

// InvShiftRows and InvSubBytes together: byte r + 4c of the result is S^-1(s[r + 4((c - r) mod 4)]).
inline void InverseSubShift(const uint8_t* s, uint8_t* t) {
  t[0] = kInverseSBox[s[0]], t[1] = kInverseSBox[s[13]], t[2] = kInverseSBox[s[10]], t[3] = kInverseSBox[s[7]];
  t[4] = kInverseSBox[s[4]], t[5] = kInverseSBox[s[1]], t[6] = kInverseSBox[s[14]], t[7] = kInverseSBox[s[11]];
  t[8] = kInverseSBox[s[8]], t[9] = kInverseSBox[s[5]], t[10] = kInverseSBox[s[2]], t[11] = kInverseSBox[s[15]];
  t[12] = kInverseSBox[s[12]], t[13] = kInverseSBox[s[9]], t[14] = kInverseSBox[s[6]], t[15] = kInverseSBox[s[3]];
}

inline void XorBlock(uint8_t* target, const uint8_t* other) {
  for (int i = 0; i < 16; ++i) target[i] ^= other[i];
}

bool IsHexText(const std::string& text, std::size_t count) {
  if (text.size() < count) return false;
  // Only the first count characters are tested, so a longer text passes whatever follows them. The
  // cast matters because isxdigit is undefined for negative char values.
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

void Wipe(uint8_t* bytes, std::size_t count) {
  // Writing through volatile keeps the compiler from dropping stores to memory that is about to go
  // away.
  volatile uint8_t* target = bytes;
  for (std::size_t i = 0; i < count; ++i) target[i] = 0;
}
}  // namespace

AesCipher::AesCipher(const std::string& key_text, const std::string& chaining_text, int32_t mode) : mode_(mode) {
  const std::size_t length = key_text.size();
  // The length test also limits the copy into key_ below to 16, 24 or 32 bytes. A refused text
  // returns before any key is expanded.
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
  // Eight digits make one 4-byte word: 32 digits give 4 words and 10 rounds, 48 give 6 and 12, 64
  // give 8 and 14. ExpandKey reads both values, so they are set before it runs.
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
  // One 4-word round key goes in before the first round and one in each round: 10 rounds need 44
  // words, 14 need 60.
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
      // Doubling gives 1, 2, 4 up to 0x80, then wraps in the field to 0x1b and 0x36; a 4-word key
      // uses all ten.
      round_constant = Xtime(round_constant);
    } else if (key_words_ > 6 && i % key_words_ == 4) {
      // Of the accepted sizes only the 8-word key gets this extra substitution, halfway between
      // two round constants.
      for (uint8_t& b : temp) b = kSBox[b];
    }
    for (int j = 0; j < 4; ++j) round_keys_[4 * i + j] = round_keys_[4 * (i - key_words_) + j] ^ temp[j];
  }
}

void AesCipher::EncipherBlock(const uint8_t in[16], uint8_t out[16]) const {
  uint8_t s[16];
  uint8_t t[16];
  for (int i = 0; i < 16; ++i) s[i] = in[i] ^ round_keys_[i];
  for (int round = 1; round < rounds_; ++round) {
    const uint8_t* key = round_keys_ + 16 * round;
    SubShift(s, t);
    MixColumn(t, key, s);
    MixColumn(t + 4, key + 4, s + 4);
    MixColumn(t + 8, key + 8, s + 8);
    MixColumn(t + 12, key + 12, s + 12);
  }
  // The last round does not mix columns, which is why the loop stops one round short.
  SubShift(s, t);
  const uint8_t* key = round_keys_ + 16 * rounds_;
  for (int i = 0; i < 16; ++i) out[i] = t[i] ^ key[i];
}

void AesCipher::DecipherBlock(const uint8_t in[16], uint8_t out[16]) const {
  uint8_t s[16];
  uint8_t t[16];
  const uint8_t* last = round_keys_ + 16 * rounds_;
  for (int i = 0; i < 16; ++i) s[i] = in[i] ^ last[i];
  for (int round = rounds_ - 1; round > 0; --round) {
    InverseSubShift(s, t);
    // Enciphering adds the round key after mixing, so it must come off before the columns are
    // unmixed. The other order would need round keys that were unmixed too.
    XorBlock(t, round_keys_ + 16 * round);
    InverseMixColumn(t);
    InverseMixColumn(t + 4);
    InverseMixColumn(t + 8);
    InverseMixColumn(t + 12);
    std::memcpy(s, t, 16);
  }
  InverseSubShift(s, t);
  for (int i = 0; i < 16; ++i) out[i] = t[i] ^ round_keys_[i];
}

bool AesCipher::EncryptBuffer(std::vector<uint8_t>& data, std::vector<uint8_t>& result) const {
  if (!Ready()) return false;
  // The caller's own buffer is filled up with zeros to whole blocks: 20 bytes become 32, while 16
  // stay 16 and 0 stay 0. Deciphering returns the added zeros as data.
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
  // Of 20 bytes only the first 16 are deciphered; the last 4 reach the result unchanged through
  // the copy at the end, or are already there when working in place.
  const std::size_t whole = data.size() / 16 * 16;
  uint8_t chain[16] = {};
  if (mode_ == kChained) std::memcpy(chain, chaining_block_, 16);
  for (std::size_t at = 0; at < whole; at += 16) {
    uint8_t cipher[16];
    std::memcpy(cipher, data.data() + at, 16);  // kept before result may overwrite it
    DecipherBlock(cipher, result.data() + at);
    if (mode_ == kChained) {
      XorBlock(result.data() + at, chain);
      // The chain takes the cipher bytes, not the deciphered ones, matching what EncryptBuffer
      // carried to its next block.
      std::memcpy(chain, cipher, 16);
    }
  }
  if (&result != &data) std::copy(data.begin() + static_cast<std::ptrdiff_t>(whole), data.end(), result.begin() + static_cast<std::ptrdiff_t>(whole));
  return true;
}
