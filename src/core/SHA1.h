// core/SHA1.h
// SHA-1 as FIPS 180-4 specifies it, computed by OpenSSL. Names scan volumes (cache key,
// alignment file) and atlas alignment files. A plain local of its user; one thread at a time.
#pragma once

#include "core/EvpDigest.h"

class SHA1 final : public EvpDigest {
 public:
  static constexpr std::size_t kDigestSize = 20;

  SHA1();
};

// SHA-1 of the text's bytes as 40 upper-case hexadecimal characters.
std::string Sha1Hex(const std::string& text);
