// core/SHA2.h
// SHA-224 and SHA-256 as FIPS 180-4 specifies them, computed by OpenSSL. SHA-256 names received
// DICOM files and gives the chaining block of the element files. A plain local of its user; one
// thread at a time. The 384- and 512-bit variants are not provided: nothing in the program uses
// them.
#pragma once

#include "core/EvpDigest.h"

enum class Sha2Variant { Sha224, Sha256 };

class SHA2 final : public EvpDigest {
 public:
  explicit SHA2(Sha2Variant variant = Sha2Variant::Sha256);
};

// SHA-256 of the text's bytes as 64 upper-case hexadecimal characters.
std::string Sha256Hex(const std::string& text);
