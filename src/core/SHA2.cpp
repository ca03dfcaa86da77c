#include "core/SHA2.h"

#include <cstring>

#include "core/HashBlocks.h"
#include "core/StringHelpers.h"

namespace {
constexpr uint32_t kInitial224[8] = {0xC1059ED8, 0x367CD507, 0x3070DD17, 0xF70E5939,
                                     0xFFC00B31, 0x68581511, 0x64F98FA7, 0xBEFA4FA4};
constexpr uint32_t kInitial256[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                     0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

constexpr uint32_t kRoundConstants[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2};

inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// One round with the eight working values in their current roles: d and h change, and the caller
// rotates the roles for the next round.
inline void Round(uint32_t a, uint32_t b, uint32_t c, uint32_t& d, uint32_t e, uint32_t f, uint32_t g, uint32_t& h,
                  uint32_t k_plus_w) {
  const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + (g ^ (e & (f ^ g))) + k_plus_w;
  const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) | (c & (a | b)));
  d += t1;
  h = t1 + t2;
}

// The message schedule in a ring of 16 words: word t from words t-2, t-7, t-15 and t-16.
inline uint32_t Expand(uint32_t* w, int t) {
  const uint32_t w2 = w[(t - 2) & 15];
  const uint32_t w15 = w[(t - 15) & 15];
  const uint32_t word = w[t & 15] + ((Rotr(w2, 17) ^ Rotr(w2, 19) ^ (w2 >> 10))) + w[(t - 7) & 15] +
                        (Rotr(w15, 7) ^ Rotr(w15, 18) ^ (w15 >> 3));
  w[t & 15] = word;
  return word;
}

// The SHA-256 compression of one block.
void Compress(uint32_t* state, const uint8_t* block) {
  uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = ReadBigEndian32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int t = 0; t < 16; t += 8) {
    Round(a, b, c, d, e, f, g, h, kRoundConstants[t] + w[t]);
    Round(h, a, b, c, d, e, f, g, kRoundConstants[t + 1] + w[t + 1]);
    Round(g, h, a, b, c, d, e, f, kRoundConstants[t + 2] + w[t + 2]);
    Round(f, g, h, a, b, c, d, e, kRoundConstants[t + 3] + w[t + 3]);
    Round(e, f, g, h, a, b, c, d, kRoundConstants[t + 4] + w[t + 4]);
    Round(d, e, f, g, h, a, b, c, kRoundConstants[t + 5] + w[t + 5]);
    Round(c, d, e, f, g, h, a, b, kRoundConstants[t + 6] + w[t + 6]);
    Round(b, c, d, e, f, g, h, a, kRoundConstants[t + 7] + w[t + 7]);
  }
  for (int t = 16; t < 64; t += 8) {
    Round(a, b, c, d, e, f, g, h, kRoundConstants[t] + Expand(w, t));
    Round(h, a, b, c, d, e, f, g, kRoundConstants[t + 1] + Expand(w, t + 1));
    Round(g, h, a, b, c, d, e, f, kRoundConstants[t + 2] + Expand(w, t + 2));
    Round(f, g, h, a, b, c, d, e, kRoundConstants[t + 3] + Expand(w, t + 3));
    Round(e, f, g, h, a, b, c, d, kRoundConstants[t + 4] + Expand(w, t + 4));
    Round(d, e, f, g, h, a, b, c, kRoundConstants[t + 5] + Expand(w, t + 5));
    Round(c, d, e, f, g, h, a, b, kRoundConstants[t + 6] + Expand(w, t + 6));
    Round(b, c, d, e, f, g, h, a, kRoundConstants[t + 7] + Expand(w, t + 7));
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}
}  // namespace

SHA2::SHA2(Sha2Variant variant) : variant_(variant), blocks_(&Compress, state_) { Reset(); }

SHA2::~SHA2() { Reset(); }

void SHA2::Reset() {
  std::memcpy(state_, variant_ == Sha2Variant::Sha224 ? kInitial224 : kInitial256, sizeof state_);
  blocks_.Clear();
}

void SHA2::Update(const void* bytes, std::size_t count) { blocks_.Add(bytes, count); }

void SHA2::Final() {
  blocks_.Finish();
  for (int i = 0; i < 8; ++i) WriteBigEndian32(state_[i], digest_ + 4 * i);
}

std::string SHA2::HexDigest() const { return BytesToHex(std::vector<uint8_t>(digest_, digest_ + DigestSize())); }

bool SHA2::GetDigest(uint8_t* destination) const {
  if (destination == nullptr) return false;
  std::memcpy(destination, digest_, DigestSize());
  return true;
}

std::string Sha256Hex(const std::string& text) {
  SHA2 digest(Sha2Variant::Sha256);
  digest.Update(text);
  digest.Final();
  return digest.HexDigest();
}
