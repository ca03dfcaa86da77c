#include "core/SHA1.h"

#include <cstring>

#include "core/HashBlocks.h"
#include "core/StringHelpers.h"

namespace {
constexpr uint32_t kInitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The function and constant of each group of 20 steps.
template <int kGroup>
inline uint32_t Mix(uint32_t b, uint32_t c, uint32_t d) {
  if constexpr (kGroup == 0) return d ^ (b & (c ^ d));        // choose
  if constexpr (kGroup == 2) return (b & c) | (d & (b | c));  // majority
  return b ^ c ^ d;                                           // parity
}
template <int kGroup>
constexpr uint32_t kStepConstant = kGroup == 0 ? 0x5A827999 : kGroup == 1 ? 0x6ED9EBA1 : kGroup == 2 ? 0x8F1BBCDC : 0xCA62C1D6;

// One step, with the five working values passed in their current roles: e becomes the new a,
// and b its rotated self; the caller rotates the roles for the next step.
template <int kGroup>
inline void Step(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t w) {
  e += Rotl(a, 5) + Mix<kGroup>(b, c, d) + kStepConstant<kGroup> + w;
  b = Rotl(b, 30);
}

// The message schedule in a ring of 16 words: word t from words t-3, t-8, t-14 and t-16.
inline uint32_t Expand(uint32_t* w, int t) {
  const uint32_t word = Rotl(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
  w[t & 15] = word;
  return word;
}

void Compress(uint32_t* state, const uint8_t* block) {
  uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = ReadBigEndian32(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  // Steps 0 to 19.
  Step<0>(a, b, c, d, e, w[0]);
  Step<0>(e, a, b, c, d, w[1]);
  Step<0>(d, e, a, b, c, w[2]);
  Step<0>(c, d, e, a, b, w[3]);
  Step<0>(b, c, d, e, a, w[4]);
  Step<0>(a, b, c, d, e, w[5]);
  Step<0>(e, a, b, c, d, w[6]);
  Step<0>(d, e, a, b, c, w[7]);
  Step<0>(c, d, e, a, b, w[8]);
  Step<0>(b, c, d, e, a, w[9]);
  Step<0>(a, b, c, d, e, w[10]);
  Step<0>(e, a, b, c, d, w[11]);
  Step<0>(d, e, a, b, c, w[12]);
  Step<0>(c, d, e, a, b, w[13]);
  Step<0>(b, c, d, e, a, w[14]);
  Step<0>(a, b, c, d, e, w[15]);
  Step<0>(e, a, b, c, d, Expand(w, 16));
  Step<0>(d, e, a, b, c, Expand(w, 17));
  Step<0>(c, d, e, a, b, Expand(w, 18));
  Step<0>(b, c, d, e, a, Expand(w, 19));
  // Steps 20 to 39.
  Step<1>(a, b, c, d, e, Expand(w, 20));
  Step<1>(e, a, b, c, d, Expand(w, 21));
  Step<1>(d, e, a, b, c, Expand(w, 22));
  Step<1>(c, d, e, a, b, Expand(w, 23));
  Step<1>(b, c, d, e, a, Expand(w, 24));
  Step<1>(a, b, c, d, e, Expand(w, 25));
  Step<1>(e, a, b, c, d, Expand(w, 26));
  Step<1>(d, e, a, b, c, Expand(w, 27));
  Step<1>(c, d, e, a, b, Expand(w, 28));
  Step<1>(b, c, d, e, a, Expand(w, 29));
  Step<1>(a, b, c, d, e, Expand(w, 30));
  Step<1>(e, a, b, c, d, Expand(w, 31));
  Step<1>(d, e, a, b, c, Expand(w, 32));
  Step<1>(c, d, e, a, b, Expand(w, 33));
  Step<1>(b, c, d, e, a, Expand(w, 34));
  Step<1>(a, b, c, d, e, Expand(w, 35));
  Step<1>(e, a, b, c, d, Expand(w, 36));
  Step<1>(d, e, a, b, c, Expand(w, 37));
  Step<1>(c, d, e, a, b, Expand(w, 38));
  Step<1>(b, c, d, e, a, Expand(w, 39));
  // Steps 40 to 59.
  Step<2>(a, b, c, d, e, Expand(w, 40));
  Step<2>(e, a, b, c, d, Expand(w, 41));
  Step<2>(d, e, a, b, c, Expand(w, 42));
  Step<2>(c, d, e, a, b, Expand(w, 43));
  Step<2>(b, c, d, e, a, Expand(w, 44));
  Step<2>(a, b, c, d, e, Expand(w, 45));
  Step<2>(e, a, b, c, d, Expand(w, 46));
  Step<2>(d, e, a, b, c, Expand(w, 47));
  Step<2>(c, d, e, a, b, Expand(w, 48));
  Step<2>(b, c, d, e, a, Expand(w, 49));
  Step<2>(a, b, c, d, e, Expand(w, 50));
  Step<2>(e, a, b, c, d, Expand(w, 51));
  Step<2>(d, e, a, b, c, Expand(w, 52));
  Step<2>(c, d, e, a, b, Expand(w, 53));
  Step<2>(b, c, d, e, a, Expand(w, 54));
  Step<2>(a, b, c, d, e, Expand(w, 55));
  Step<2>(e, a, b, c, d, Expand(w, 56));
  Step<2>(d, e, a, b, c, Expand(w, 57));
  Step<2>(c, d, e, a, b, Expand(w, 58));
  Step<2>(b, c, d, e, a, Expand(w, 59));
  // Steps 60 to 79.
  Step<3>(a, b, c, d, e, Expand(w, 60));
  Step<3>(e, a, b, c, d, Expand(w, 61));
  Step<3>(d, e, a, b, c, Expand(w, 62));
  Step<3>(c, d, e, a, b, Expand(w, 63));
  Step<3>(b, c, d, e, a, Expand(w, 64));
  Step<3>(a, b, c, d, e, Expand(w, 65));
  Step<3>(e, a, b, c, d, Expand(w, 66));
  Step<3>(d, e, a, b, c, Expand(w, 67));
  Step<3>(c, d, e, a, b, Expand(w, 68));
  Step<3>(b, c, d, e, a, Expand(w, 69));
  Step<3>(a, b, c, d, e, Expand(w, 70));
  Step<3>(e, a, b, c, d, Expand(w, 71));
  Step<3>(d, e, a, b, c, Expand(w, 72));
  Step<3>(c, d, e, a, b, Expand(w, 73));
  Step<3>(b, c, d, e, a, Expand(w, 74));
  Step<3>(a, b, c, d, e, Expand(w, 75));
  Step<3>(e, a, b, c, d, Expand(w, 76));
  Step<3>(d, e, a, b, c, Expand(w, 77));
  Step<3>(c, d, e, a, b, Expand(w, 78));
  Step<3>(b, c, d, e, a, Expand(w, 79));
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}
}  // namespace

SHA1::SHA1() : blocks_(&Compress, state_) { Reset(); }

SHA1::~SHA1() { Reset(); }

void SHA1::Reset() {
  std::memcpy(state_, kInitialState, sizeof state_);
  blocks_.Clear();
}

void SHA1::Update(const void* bytes, std::size_t count) { blocks_.Add(bytes, count); }

void SHA1::Final() {
  blocks_.Finish();
  for (int i = 0; i < 5; ++i) WriteBigEndian32(state_[i], digest_ + 4 * i);
  // Nothing of the message stays behind; a new digest needs Reset.
  std::memset(state_, 0, sizeof state_);
}

std::string SHA1::HexDigest() const { return BytesToHex(std::vector<uint8_t>(digest_, digest_ + kDigestSize)); }

bool SHA1::GetDigest(uint8_t* destination) const {
  if (destination == nullptr) return false;
  std::memcpy(destination, digest_, kDigestSize);
  return true;
}

std::string Sha1Hex(const std::string& text) {
  SHA1 digest;
  digest.Update(text);
  digest.Final();
  return digest.HexDigest();
}
