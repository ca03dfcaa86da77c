/*
 * Checks AES enciphering and deciphering against published vectors and against OpenSSL, which
 * serves as an independent second implementation. Keys and chaining values go in as hexadecimal
 * text, and the mode decides whether blocks are chained. EncryptBuffer pads its input in place
 * with zeros to whole 16-byte blocks, so the tests copy any plain bytes they need afterwards. A
 * cipher built from unusable texts is not ready, and its later calls fail without touching the
 * result.
 */
#include "core/AesCipher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>

#include "core/StringHelpers.h"
#include "log_capture.h"
#include "random_bytes.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;

namespace {
// Lower-case digits here and upper-case ones in kChaining: both spellings are accepted.
constexpr const char* kKey128 = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kChaining = "F0E1D2C3B4A5968778695A4B3C2D1E0F";

// Two digits make one byte, so 48 digits come from 24 random bytes. The count has to be even.
std::string RandomHex(std::size_t digits, std::mt19937& generator) {
  return BytesToHex(RandomBytes(digits / 2, generator));
}

// OpenSSL's AES over whole blocks, without padding: the oracle.
std::vector<uint8_t> OpenSslCipher(bool encipher, bool chained, const std::vector<uint8_t>& key,
                                   const std::vector<uint8_t>& chaining, const std::vector<uint8_t>& data) {
  const EVP_CIPHER* cipher = nullptr;
  // The key length in bytes picks the AES variant: 32, 48 and 64 digits give 16, 24 and 32 bytes,
  // the last handled by the default.
  switch (key.size()) {
    case 16: cipher = chained ? EVP_aes_128_cbc() : EVP_aes_128_ecb(); break;
    case 24: cipher = chained ? EVP_aes_192_cbc() : EVP_aes_192_ecb(); break;
    default: cipher = chained ? EVP_aes_256_cbc() : EVP_aes_256_ecb(); break;
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EXPECT_EQ(EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), chained ? chaining.data() : nullptr,
                              encipher ? 1 : 0),
            1);
  // With padding off, OpenSSL adds no block of its own and the final call fails unless the data is
  // whole blocks. Callers therefore pass data already padded.
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  // One block more than the input is the room OpenSSL may need. The resize below cuts it to the
  // bytes really written.
  std::vector<uint8_t> out(data.size() + 16);
  int length = 0, final_length = 0;
  EXPECT_EQ(EVP_CipherUpdate(context.get(), out.data(), &length, data.data(), static_cast<int>(data.size())), 1);
  EXPECT_EQ(EVP_CipherFinal_ex(context.get(), out.data() + length, &final_length), 1);
  out.resize(static_cast<std::size_t>(length + final_length));
  return out;
}
}  // namespace

TEST(AesCipher, Fips197AppendixCVectors) {
  struct Case {
    const char* key;
    const char* cipher;
  };
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69C4E0D86A7B0430D8CDB78070B4C55A"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "DDA97CA4864CDFE06EAF70A0EC0D7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8EA2B7CA516745BFEAFC49904B496089"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Mode 0 enciphers each block by itself, as these one-block vectors expect, so no chaining
    // text is needed.
    const AesCipher aes(c.key, "", 0);
    ASSERT_TRUE(aes.Ready());
    std::vector<uint8_t> plain = HexToBytes("00112233445566778899aabbccddeeff");
    std::vector<uint8_t> enciphered, deciphered;
    ASSERT_TRUE(aes.EncryptBuffer(plain, enciphered));
    EXPECT_EQ(BytesToHex(enciphered), c.cipher);
    ASSERT_TRUE(aes.DecryptBuffer(enciphered, deciphered));
    EXPECT_EQ(BytesToHex(deciphered), "00112233445566778899AABBCCDDEEFF");
  }
}

TEST(AesCipher, EqualsOpenSslOnRandomZeroPaddedBuffers) {
  // A fixed seed gives the same keys and data on each run, so a failure can be repeated.
  std::mt19937 generator(11);
  for (std::size_t digits : {32u, 48u, 64u}) {
    for (int32_t mode : {AesCipher::kChained, 0}) {
      // The sizes lie around the block limits: 0 stays 0, 1 to 16 become 16, 17 becomes 32 and 100
      // becomes 112, while 4096 and 10000 are already whole blocks.
      for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 100u, 4096u, 10000u}) {
        SCOPED_TRACE(testing::Message() << digits << " digits, mode " << mode << ", " << size << " bytes");
        const std::string key_text = RandomHex(digits, generator);
        const std::string chaining_text = RandomHex(32, generator);
        const AesCipher aes(key_text, chaining_text, mode);
        const std::vector<uint8_t> plain = RandomBytes(size, generator);
        std::vector<uint8_t> padded = plain, enciphered, deciphered;
        // The call changes padded itself. From here on it holds the zero-filled form that OpenSSL
        // is given below.
        ASSERT_TRUE(aes.EncryptBuffer(padded, enciphered));

        std::vector<uint8_t> expected_padded = plain;
        expected_padded.resize((size + 15) / 16 * 16, 0);
        EXPECT_EQ(padded, expected_padded);  // only padded: the plain bytes stay as they were
        const bool chained = mode == AesCipher::kChained;
        EXPECT_EQ(enciphered, OpenSslCipher(true, chained, HexToBytes(key_text), HexToBytes(chaining_text), padded));
        ASSERT_TRUE(aes.DecryptBuffer(enciphered, deciphered));
        // Deciphering keeps the padding zeros, so a caller that needs the original size has to
        // store it separately.
        EXPECT_EQ(deciphered, padded);
      }
    }
  }
}

TEST(AesCipher, ResultMayBeTheDataItself) {
  std::mt19937 generator(12);
  const AesCipher aes(kKey128, kChaining, AesCipher::kChained);
  std::vector<uint8_t> data = RandomBytes(200, generator);
  // Enciphering pads its input, so the separate run gets its own copy and data stays at 200 bytes
  // until its own call.
  std::vector<uint8_t> separate_in = data, separate;
  ASSERT_TRUE(aes.EncryptBuffer(separate_in, separate));
  ASSERT_TRUE(aes.EncryptBuffer(data, data));
  EXPECT_EQ(data, separate);
  std::vector<uint8_t> deciphered;
  ASSERT_TRUE(aes.DecryptBuffer(separate, deciphered));
  // Chained deciphering needs the previous cipher block after its place in the shared buffer may
  // have been overwritten, so this call gives wrong bytes unless that block is kept.
  ASSERT_TRUE(aes.DecryptBuffer(data, data));
  EXPECT_EQ(data, deciphered);
}

TEST(AesCipher, PaddingChainingAndRepeatedCalls) {
  const AesCipher chained(kKey128, kChaining, AesCipher::kChained);
  const AesCipher separate(kKey128, kChaining, 0);

  std::vector<uint8_t> seventeen(17, 0xAB), result;
  ASSERT_TRUE(chained.EncryptBuffer(seventeen, result));
  EXPECT_EQ(seventeen.size(), 32u);
  EXPECT_EQ(std::vector<uint8_t>(seventeen.begin() + 17, seventeen.end()), std::vector<uint8_t>(15, 0));
  EXPECT_EQ(result.size(), 32u);

  // The result starts with three bytes to show that an empty input clears it and does not leave
  // old content.
  std::vector<uint8_t> nothing, none = {1, 2, 3};
  ASSERT_TRUE(chained.EncryptBuffer(nothing, none));
  EXPECT_THAT(none, IsEmpty());

  // Two equal blocks: different when chained, equal otherwise.
  std::vector<uint8_t> twins(32, 0x11), twins_chained, twins_separate;
  // Chaining mixes each block with the cipher block before it, and the first with the chaining
  // value, so equal plain blocks come out different.
  ASSERT_TRUE(chained.EncryptBuffer(twins, twins_chained));
  ASSERT_TRUE(separate.EncryptBuffer(twins, twins_separate));
  EXPECT_NE(std::vector<uint8_t>(twins_chained.begin(), twins_chained.begin() + 16),
            std::vector<uint8_t>(twins_chained.begin() + 16, twins_chained.end()));
  EXPECT_EQ(std::vector<uint8_t>(twins_separate.begin(), twins_separate.begin() + 16),
            std::vector<uint8_t>(twins_separate.begin() + 16, twins_separate.end()));

  // The chaining starts over on every call.
  std::vector<uint8_t> first, second;
  ASSERT_TRUE(chained.DecryptBuffer(twins_chained, first));
  ASSERT_TRUE(chained.DecryptBuffer(twins_chained, second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, twins);
}

TEST(AesCipher, TrailingPartOfAnIncompleteBlockIsCopied) {
  const AesCipher aes(kKey128, kChaining, AesCipher::kChained);
  std::vector<uint8_t> data(16, 0x22), enciphered, deciphered;
  ASSERT_TRUE(aes.EncryptBuffer(data, enciphered));
  // Three bytes after a whole block give 19 in all: the first 16 are deciphered and the last three
  // passed through. Deciphering does not pad as enciphering does.
  enciphered.insert(enciphered.end(), {7, 8, 9});
  ASSERT_TRUE(aes.DecryptBuffer(enciphered, deciphered));
  ASSERT_EQ(deciphered.size(), 19u);
  EXPECT_EQ(std::vector<uint8_t>(deciphered.begin(), deciphered.begin() + 16), data);
  EXPECT_THAT(std::vector<uint8_t>(deciphered.begin() + 16, deciphered.end()), ElementsAre(7, 8, 9));
}

TEST(AesCipher, RefusesKeyAndChainingTextsItCannotUse) {
  // Key texts of other lengths used to overflow the 32-byte key.
  struct Case {
    const char* what;
    std::string key;
    std::string chaining;
    int32_t mode;
  };
  const std::string key64(64, 'a');
  // The key cases use mode 0, so only the key can be the cause; the chaining cases pair a good key
  // with the chained mode. "blank inside" has the right length, 16 + 1 + 15 = 32, and fails on its
  // content alone.
  const Case cases[] = {
      {"empty key", "", kChaining, 0},
      {"31 digits", std::string(31, '1'), kChaining, 0},
      {"33 digits", std::string(33, '1'), kChaining, 0},
      {"66 digits", std::string(66, '1'), kChaining, 0},
      {"200 digits", std::string(200, '1'), kChaining, 0},
      {"not hexadecimal", key64.substr(0, 63) + "g", kChaining, 0},
      {"blank inside", std::string(16, '1') + " " + std::string(15, '1'), kChaining, 0},
      {"chaining too short", kKey128, std::string(31, '0'), AesCipher::kChained},
      {"chaining not hexadecimal", kKey128, "x" + std::string(31, '0'), AesCipher::kChained},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    const AesCipher aes(c.key, c.chaining, c.mode);
    EXPECT_FALSE(aes.Ready());
    // The 5 marks the result: both refused calls have to leave it as it is.
    std::vector<uint8_t> data(16, 1), result = {5};
    EXPECT_FALSE(aes.EncryptBuffer(data, result));
    EXPECT_FALSE(aes.DecryptBuffer(data, result));
    EXPECT_THAT(result, ElementsAre(5));
    // Exactly one line is expected, from the constructor; the two refused calls add none. It is an
    // ASSERT because the first message is read below.
    ASSERT_THAT(log.Messages(), ElementsAre(MatchesRegex("\\* [0-9]+\\|AesCipher::AesCipher .* refused: .*")));
    // An empty search text would be found in any message, so the check runs just for keys with 16
    // characters to look for.
    if (c.key.size() >= 16) {
      EXPECT_EQ(log.Messages()[0].find(c.key.substr(0, 16)), std::string::npos);  // the key is never logged
    }
  }
  // Outside the chained mode the chaining text is not used, so it may be anything.
  EXPECT_TRUE(AesCipher(kKey128, "", 0).Ready());
  // A longer chaining text (the element files give a SHA-256) uses its first 32 digits.
  const AesCipher longer(kKey128, std::string(kChaining) + "FFFFFFFF", AesCipher::kChained);
  const AesCipher exact(kKey128, kChaining, AesCipher::kChained);
  std::vector<uint8_t> data(32, 3), a, b;
  ASSERT_TRUE(longer.EncryptBuffer(data, a));
  ASSERT_TRUE(exact.EncryptBuffer(data, b));
  EXPECT_EQ(a, b);
}
