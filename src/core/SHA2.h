// core/SHA2.h
// SHA-224 and SHA-256 as FIPS 180-4 specifies them. SHA-256 names received DICOM files and gives
// the chaining block of the element files. A plain local of its user; one thread at a time.
// The 384- and 512-bit variants are not provided: nothing in the program uses them.
#pragma once

#include "core/HashBlocks.h"
#include "core/Hash_t.h"

enum class Sha2Variant { Sha224, Sha256 };

class SHA2 final : public Hash_t {
 public:
  explicit SHA2(Sha2Variant variant = Sha2Variant::Sha256);
  ~SHA2();  // holds nothing of the hashed data afterwards
  SHA2(const SHA2&) = delete;
  SHA2& operator=(const SHA2&) = delete;

  using Hash_t::Update;
  void Reset() override;
  void Update(const void* bytes, std::size_t count) override;
  void Final() override;
  std::string HexDigest() const override;
  bool GetDigest(uint8_t* destination) const override;
  std::size_t DigestSize() const override { return variant_ == Sha2Variant::Sha224 ? 28 : 32; }

 private:
  Sha2Variant variant_;
  uint32_t state_[8] = {};
  HashBlocks blocks_;  // compresses into state_
  uint8_t digest_[32] = {};
};

// SHA-256 of the text's bytes as 64 upper-case hexadecimal characters.
std::string Sha256Hex(const std::string& text);
