// core/SHA1.h
// SHA-1 as FIPS 180-4 specifies it. Names scan volumes (cache key, alignment file) and atlas
// alignment files. A plain local of its user; one thread at a time.
#pragma once

#include "core/HashBlocks.h"
#include "core/Hash_t.h"

class SHA1 final : public Hash_t {
 public:
  static constexpr std::size_t kDigestSize = 20;

  SHA1();
  ~SHA1();  // holds nothing of the hashed data afterwards
  SHA1(const SHA1&) = delete;
  SHA1& operator=(const SHA1&) = delete;

  using Hash_t::Update;
  void Reset() override;
  void Update(const void* bytes, std::size_t count) override;
  void Final() override;
  std::string HexDigest() const override;
  bool GetDigest(uint8_t* destination) const override;
  std::size_t DigestSize() const override { return kDigestSize; }

 private:
  uint32_t state_[5] = {};
  HashBlocks blocks_;  // compresses into state_
  uint8_t digest_[kDigestSize] = {};
};

// SHA-1 of the text's bytes as 40 upper-case hexadecimal characters.
std::string Sha1Hex(const std::string& text);
