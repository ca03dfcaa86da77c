/*
 * Hashes through an OpenSSL context that the object owns: the constructor allocates it and starts
 * a digest, Update feeds it, and Final writes the result into digest_, which HexDigest and
 * GetDigest then copy.
 */
#include "core/EvpDigest.h"

#include <openssl/evp.h>

#include <cstring>
#include <new>

#include "core/Log.h"
#include "core/StringHelpers.h"

void EvpDigest::FreeContext::operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }

// Inside a constructor the Reset call runs this class's own version, even if a derived class
// overrides it.
EvpDigest::EvpDigest(const EVP_MD* algorithm)
    : algorithm_(algorithm),
      context_(EVP_MD_CTX_new()),
      size_(static_cast<std::size_t>(EVP_MD_get_size(algorithm))) {
  if (!context_) throw std::bad_alloc();
  Reset();
}

EvpDigest::~EvpDigest() = default;

// The built-in digests fail only when OpenSSL runs out of memory; the digest is then wrong, so say
// so.
void EvpDigest::Reset() {
  if (EVP_DigestInit_ex(context_.get(), algorithm_, nullptr) != 1)
    LOG_FAILURE("EvpDigest::Reset", EVP_MD_get0_name(algorithm_));
}

void EvpDigest::Update(const void* bytes, std::size_t count) {
  if (EVP_DigestUpdate(context_.get(), bytes, count) != 1)
    LOG_FAILURE("EvpDigest::Update", EVP_MD_get0_name(algorithm_));
}

void EvpDigest::Final() {
  if (EVP_DigestFinal_ex(context_.get(), digest_, nullptr) != 1) {
    // Zeros replace an earlier or partly written digest.
    std::memset(digest_, 0, sizeof digest_);
    LOG_FAILURE("EvpDigest::Final", EVP_MD_get0_name(algorithm_));
  }
}

std::string EvpDigest::HexDigest() const {
  // Only the first size_ bytes count: 32 of the 64 for SHA-256.
  return BytesToHex(std::vector<uint8_t>(digest_, digest_ + size_));
}

bool EvpDigest::GetDigest(uint8_t* destination) const {
  if (destination == nullptr) return false;
  std::memcpy(destination, digest_, size_);
  return true;
}
