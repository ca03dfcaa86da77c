// core/AesCipher.h
// AES (FIPS-197) with 128-, 192- and 256-bit keys, run over byte vectors either block by block or
// chained (cipher-block chaining from a chaining block), by OpenSSL's EVP interface, which uses
// the processor's AES instructions where it has them. The key and the chaining block are given as
// hexadecimal text. Enciphering pads the data with zeros to a multiple of 16;
// deciphering keeps the padding. An object never changes after construction, so it may be
// shared by threads; callers usually make one on the stack per file.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <string>
#include <vector>

class AesCipher {
 public:
  static constexpr int32_t kChained = 1;  // any other mode enciphers each block on its own

  // key_text: 32, 48 or 64 hexadecimal digits (AES-128, -192, -256). chaining_text: in the
  // chained mode, 32 or more hexadecimal digits, of which the first 32 are the chaining block;
  // ignored otherwise. Anything else is refused: the object is not Ready and its buffer
  // operations do nothing but return false. The refusal is logged without the key.
  AesCipher(const std::string& key_text, const std::string& chaining_text, int32_t mode);
  // Whether the text is a key, or a chaining text, that the constructor takes.
  static bool IsKeyText(const std::string& key_text);
  static bool IsChainingText(const std::string& chaining_text);
  ~AesCipher();
  AesCipher(const AesCipher&) = delete;
  AesCipher& operator=(const AesCipher&) = delete;

  // Pads data in place with zeros to a multiple of 16 and enciphers it into result (which may be
  // data itself). The chaining starts from the chaining block on every call.
  [[nodiscard]] bool EncryptBuffer(std::vector<uint8_t>& data, std::vector<uint8_t>& result) const;
  // Deciphers data into result (which may be data itself), as long as data: whole blocks are
  // deciphered; a trailing part of fewer than 16 bytes is copied unchanged.
  [[nodiscard]] bool DecryptBuffer(const std::vector<uint8_t>& data, std::vector<uint8_t>& result) const;

  bool Ready() const { return cipher_ != nullptr; }

 private:
  // Runs the cipher over the first `count` bytes of in into out (which may be in itself); count
  // is a multiple of 16. False, logged, when OpenSSL fails.
  [[nodiscard]] bool Run(bool encipher, const uint8_t* in, uint8_t* out, std::size_t count) const;

  const EVP_CIPHER* cipher_ = nullptr;  // one of OpenSSL's built-in AES ciphers; nullptr while the key is refused
  uint8_t key_[32] = {};
  uint8_t chaining_block_[16] = {};
};
