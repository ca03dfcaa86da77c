/*
 * Compares the program's SHA-1, SHA-224 and SHA-256 with published digests and with OpenSSL over
 * generated bytes. A digest object takes its message through one or more Update calls, is closed
 * by Final, and is then read as hexadecimal or raw bytes; Reset makes it ready for another
 * message. The tests vary the message length, the places where it is cut into pieces and the
 * source of the bytes, and the digest must depend on the bytes alone. The generators have fixed
 * seeds, so a failing case comes back on the next run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

#include "byte_files.h"
#include "core/SHA1.h"
#include "core/SHA2.h"
#include "core/StringHelpers.h"
#include "random_bytes.h"

namespace {
// 56 bytes long: with the one padding byte and the 8-byte length it needs 65 bytes, one more than
// a 64-byte block, so padding spills into a second block.
const std::string kNist56 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";

// OpenSSL's digest in upper-case hexadecimal: the oracle.
std::string OpenSslHex(const EVP_MD* kind, const std::vector<uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns a string.
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, kind, nullptr), 1);
  return BytesToHex(std::vector<uint8_t>(digest, digest + length));
}

// Pairs one of the program's digests with the OpenSSL function for the same algorithm, so that the
// tests can loop over them. Both are plain function pointers, so the lambdas in the table must not
// capture anything.
struct Kind {
  const char* name;
  const EVP_MD* (*oracle)();
  std::string (*digest_of_pieces)(const std::vector<uint8_t>& bytes, const std::vector<std::size_t>& cuts);
};

// Feeds the bytes in pieces that end at the offsets in cuts, then whatever follows the last cut.
// The cuts must ascend and stay within the size, or cut - from would wrap around. Ten bytes with
// cuts {4, 4, 10} give updates of 4, 0, 6 and 0 bytes; no cuts give a single update. The extra
// arguments go to the digest's constructor, which is how SHA2 gets its variant.
template <typename Digest, typename... Args>
std::string DigestOfPieces(const std::vector<uint8_t>& bytes, const std::vector<std::size_t>& cuts, Args... args) {
  Digest digest(args...);
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    digest.Update(bytes.data() + from, cut - from);
    from = cut;
  }
  digest.Update(bytes.data() + from, bytes.size() - from);
  digest.Final();
  return digest.HexDigest();
}

const Kind kKinds[] = {
    {"SHA-1", EVP_sha1, [](const auto& b, const auto& c) { return DigestOfPieces<SHA1>(b, c); }},
    {"SHA-224", EVP_sha224, [](const auto& b, const auto& c) { return DigestOfPieces<SHA2>(b, c, Sha2Variant::Sha224); }},
    {"SHA-256", EVP_sha256, [](const auto& b, const auto& c) { return DigestOfPieces<SHA2>(b, c, Sha2Variant::Sha256); }},
};
}  // namespace

TEST(ShaDigest, PublishedDigests) {
  EXPECT_EQ(Sha1Hex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
  EXPECT_EQ(Sha1Hex("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(Sha1Hex(kNist56), "84983E441C3BD26EBAAE4AA1F95129E5E54670F1");
  EXPECT_EQ(Sha256Hex(""), "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
  EXPECT_EQ(Sha256Hex("abc"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  EXPECT_EQ(Sha256Hex(kNist56), "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1");
  SHA2 sha224(Sha2Variant::Sha224);
  sha224.Update(std::string("abc"));
  sha224.Final();
  EXPECT_EQ(sha224.HexDigest(), "23097D223405D8228642A477BDA255B32AADBCE4BDA0B3F7E36C9DA7");
}

TEST(ShaDigest, EveryLengthAroundTheBlockEdgesEqualsOpenSsl) {
  // 55 bytes fit one final block, 56 need two; lengths up to three blocks cover both edges twice.
  std::mt19937 generator(21);
  for (const Kind& kind : kKinds) {
    for (std::size_t size = 0; size <= 200; ++size) {
      const std::vector<uint8_t> bytes = RandomBytes(size, generator);
      // Without cuts the whole message goes in as one Update. ASSERT stops at the first length
      // that differs, which is named in the message.
      ASSERT_EQ(kind.digest_of_pieces(bytes, {}), OpenSslHex(kind.oracle(), bytes)) << kind.name << ", " << size;
    }
  }
}

TEST(ShaDigest, RandomSplitPointsGiveTheSameDigest) {
  std::mt19937 generator(22);
  for (const Kind& kind : kKinds) {
    for (int trial = 0; trial < 30; ++trial) {
      const std::vector<uint8_t> bytes = RandomBytes(generator() % 2000, generator);
      std::vector<std::size_t> cuts;
      for (std::size_t at = 0; !bytes.empty() && at < bytes.size();) {
        // A step may be 0, which repeats the offset and tests an Update of no bytes. The loop ends
        // only once a cut has reached the size, so the update after the last cut is empty too.
        at = std::min(bytes.size(), at + generator() % 150);
        cuts.push_back(at);
      }
      ASSERT_EQ(kind.digest_of_pieces(bytes, cuts), OpenSslHex(kind.oracle(), bytes)) << kind.name << ", trial " << trial;
    }
  }
}

TEST(ShaDigest, TextsAreHashedOverTheirWholeLength) {
  // The explicit length 3 keeps the zero byte and the b; built from the literal alone, the string
  // would end after the a.
  const std::string with_zero("a\0b", 3);
  EXPECT_EQ(Sha256Hex(with_zero), OpenSslHex(EVP_sha256(), {'a', 0, 'b'}));
  EXPECT_EQ(Sha1Hex(with_zero), OpenSslHex(EVP_sha1(), {'a', 0, 'b'}));
  SHA1 from_vector;
  from_vector.Update(std::vector<uint8_t>{'a', 'b', 'c'});
  from_vector.Final();
  EXPECT_EQ(from_vector.HexDigest(), Sha1Hex("abc"));
}

TEST(ShaDigest, ResetStartsAFreshDigestAndGetDigestCopiesIt) {
  SHA2 digest;
  digest.Update(std::string("something else"));
  digest.Final();
  // Reset comes after Final here, so it must clear both the finished state and the bytes hashed
  // before.
  digest.Reset();
  digest.Update(std::string("abc"));
  digest.Final();
  EXPECT_EQ(digest.HexDigest(), Sha256Hex("abc"));
  // GetDigest is given only a pointer and cannot check the room behind it, so the buffer must be
  // sized from DigestSize() first.
  std::vector<uint8_t> raw(digest.DigestSize());
  EXPECT_TRUE(digest.GetDigest(raw.data()));
  EXPECT_EQ(BytesToHex(raw), Sha256Hex("abc"));
  EXPECT_FALSE(digest.GetDigest(nullptr));

  SHA1 sha1;
  sha1.Update(std::string("x"));
  sha1.Final();
  sha1.Reset();
  sha1.Update(std::string("abc"));
  sha1.Final();
  std::vector<uint8_t> raw1(SHA1::kDigestSize);
  EXPECT_TRUE(sha1.GetDigest(raw1.data()));
  EXPECT_EQ(BytesToHex(raw1), Sha1Hex("abc"));
}

TEST(ShaDigest, UpdateFromFile) {
  TempFolder folder;
  std::mt19937 generator(23);
  // Larger than two 8192-byte pieces, and not a multiple of them.
  const std::vector<uint8_t> bytes = RandomBytes(3 * 8192 + 77, generator);
  const std::string path = WriteBytes(folder, "data.bin", bytes);

  SHA2 sha256;
  EXPECT_TRUE(sha256.UpdateFromFile(path));
  sha256.Final();
  EXPECT_EQ(sha256.HexDigest(), OpenSslHex(EVP_sha256(), bytes));

  SHA1 sha1;  // a file after other bytes continues the same message
  sha1.Update(std::string("prefix"));
  EXPECT_TRUE(sha1.UpdateFromFile(path));
  sha1.Final();
  std::vector<uint8_t> whole = {'p', 'r', 'e', 'f', 'i', 'x'};
  whole.insert(whole.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(sha1.HexDigest(), OpenSslHex(EVP_sha1(), whole));

  // An empty file is a success that adds no bytes, unlike the missing file and the empty path
  // below, which return false.
  SHA2 empty;
  EXPECT_TRUE(empty.UpdateFromFile(WriteBytes(folder, "empty.bin", {})));
  empty.Final();
  EXPECT_EQ(empty.HexDigest(), Sha256Hex(""));

  SHA2 missing;
  EXPECT_FALSE(missing.UpdateFromFile(folder / "missing.bin"));
  EXPECT_FALSE(missing.UpdateFromFile(""));
}
