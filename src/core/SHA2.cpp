/*
 * Selects OpenSSL's SHA-224 or SHA-256 for EvpDigest; the helper hashes one whole string.
 */
#include "core/SHA2.h"

#include <openssl/evp.h>

SHA2::SHA2(Sha2Variant variant)
    : EvpDigest(variant == Sha2Variant::Sha224 ? EVP_sha224() : EVP_sha256()) {}

std::string Sha256Hex(const std::string& text) {
  SHA2 digest(Sha2Variant::Sha256);
  digest.Update(text);
  digest.Final();
  return digest.HexDigest();
}
