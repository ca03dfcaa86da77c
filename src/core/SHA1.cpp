/*
 * Runs OpenSSL's SHA-1 through EvpDigest: Update, Final, then HexDigest.
 */
#include "core/SHA1.h"

#include <openssl/evp.h>

SHA1::SHA1() : EvpDigest(EVP_sha1()) {}

std::string Sha1Hex(const std::string& text) {
  SHA1 digest;
  digest.Update(text);
  digest.Final();
  return digest.HexDigest();
}
