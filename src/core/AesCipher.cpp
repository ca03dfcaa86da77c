/*
 * Turns hexadecimal key text into bytes once, in the constructor, and then runs AES over whole
 * blocks through OpenSSL. cipher_ is set only after the texts have passed their checks, so Ready,
 * which both buffer operations ask first, also tells whether the key was accepted. EncryptBuffer
 * and DecryptBuffer size the output and give Run a multiple of 16 bytes, and Run works with
 * OpenSSL's own padding switched off.
 */
#include "core/AesCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {
// Looks at the first count characters only, so longer text passes. The cast is needed because
// isxdigit is undefined for negative char values.
bool IsHexText(const std::string& text, std::size_t count) {
  if (text.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

const EVP_CIPHER* CipherFor(std::size_t key_bytes, bool chained) {
  switch (key_bytes) {
    case 16: return chained ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
    case 24: return chained ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
    // Stands for 32 bytes, the only other length that IsKeyText lets through.
    default: return chained ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
  }
}

// EVP counts bytes in an int: longer buffers go in pieces, whole blocks each; the chaining runs on.
constexpr std::size_t kMaxPiece = 0x40000000;
}  // namespace

bool AesCipher::IsKeyText(const std::string& key_text) {
  const std::size_t length = key_text.size();
  return (length == 32 || length == 48 || length == 64) && IsHexText(key_text, length);
}

bool AesCipher::IsChainingText(const std::string& chaining_text) {
  return IsHexText(chaining_text, 32);
}

AesCipher::AesCipher(const std::string& key_text, const std::string& chaining_text, int32_t mode) {
  if (!IsKeyText(key_text)) {
    LOG_FAILURE(
        "AesCipher::AesCipher",
        FormatString("key text of %zu characters refused: 32, 48 or 64 hexadecimal digits expected",
                     key_text.size()));
    return;
  }
  // Checked before the key is copied, so a refused object holds no key bytes.
  if (mode == kChained && !IsChainingText(chaining_text)) {
    LOG_FAILURE("AesCipher::AesCipher",
                FormatString("chaining text of %zu characters refused: 32 hexadecimal digits "
                             "expected at its start",
                             chaining_text.size()));
    return;
  }
  // Two digits make a byte: 48 digits fill the first 24 bytes of key_, and the longest key, 64
  // digits, fills all 32.
  std::vector<uint8_t> key = HexToBytes(key_text);
  std::memcpy(key_, key.data(), key.size());
  // Wipes the temporary copy before its memory is freed; a plain memset here could be optimised
  // away.
  OPENSSL_cleanse(key.data(), key.size());
  cipher_ = CipherFor(key.size(), mode == kChained);
  if (mode == kChained) {
    const std::vector<uint8_t> chaining = HexToBytes(chaining_text.substr(0, 32));
    std::memcpy(chaining_block_, chaining.data(), sizeof chaining_block_);
  }
}

AesCipher::~AesCipher() { OPENSSL_cleanse(key_, sizeof key_); }

bool AesCipher::Run(bool encipher, const uint8_t* in, uint8_t* out, std::size_t count) const {
  // A context of its own per call: the object is shared by threads and never changes.
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                          EVP_CIPHER_CTX_free);
  bool ran = context &&
             EVP_CipherInit_ex(context.get(), cipher_, nullptr, key_, chaining_block_,
                               encipher ? 1 : 0) == 1 &&
             EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1;  // the zero padding is ours
  // A piece is a multiple of 16 and fits an int: 0x50000000 bytes go as 0x40000000 and then
  // 0x10000000. Without padding OpenSSL writes as many bytes as it reads, so any other number
  // counts as failure. A count of 0 skips the loop and succeeds.
  for (std::size_t at = 0; ran && at < count;) {
    const std::size_t piece = std::min(count - at, kMaxPiece);
    int written = 0;
    ran = EVP_CipherUpdate(context.get(), out + at, &written, in + at, static_cast<int>(piece)) ==
              1 &&
          static_cast<std::size_t>(written) == piece;
    at += piece;
  }
  int tail = 0;  // whole blocks without padding leave nothing for the end
  ran = ran && EVP_CipherFinal_ex(context.get(), out + count, &tail) == 1 && tail == 0;
  if (!ran)
    LOG_FAILURE(encipher ? "AesCipher::EncryptBuffer" : "AesCipher::DecryptBuffer",
                "OpenSSL failed");
  return ran;
}

bool AesCipher::EncryptBuffer(std::vector<uint8_t>& data, std::vector<uint8_t>& result) const {
  if (!Ready()) return false;
  // Rounds up to whole blocks: 20 bytes become 32, 16 stay 16 and 0 stay 0. The caller's vector
  // grows, and when result is the same vector the next resize changes nothing.
  data.resize((data.size() + 15) / 16 * 16, 0);
  result.resize(data.size());
  return Run(true, data.data(), result.data(), data.size());
}

bool AesCipher::DecryptBuffer(const std::vector<uint8_t>& data,
                              std::vector<uint8_t>& result) const {
  if (!Ready()) return false;
  result.resize(data.size());  // no reallocation when result is data
  // Of 37 bytes, 32 are deciphered and 5 copied. When both vectors are the same, those 5 are
  // already in place.
  const std::size_t whole = data.size() / 16 * 16;
  if (&result != &data)
    std::copy(data.begin() + static_cast<std::ptrdiff_t>(whole), data.end(),
              result.begin() + static_cast<std::ptrdiff_t>(whole));
  return Run(false, data.data(), result.data(), whole);
}
