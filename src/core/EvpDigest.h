// core/EvpDigest.h
// A message digest computed by OpenSSL's EVP interface, which uses the processor's SHA
// instructions where it has them: the body shared by SHA1 and SHA2, which only choose the
// algorithm. Calling order as in Hash_t; one object, one thread at a time.
#pragma once

#include <openssl/types.h>

#include <memory>

#include "core/Hash_t.h"

class EvpDigest : public Hash_t {
 public:
  EvpDigest(const EvpDigest&) = delete;
  EvpDigest& operator=(const EvpDigest&) = delete;

  using Hash_t::Update;
  void Reset() override;
  void Update(const void* bytes, std::size_t count) override;
  void Final() override;
  std::string HexDigest() const override;
  [[nodiscard]] bool GetDigest(uint8_t* destination) const override;
  std::size_t DigestSize() const override { return size_; }

 protected:
  // Starts a fresh digest of the algorithm; `algorithm` is one of OpenSSL's built-in digests.
  explicit EvpDigest(const EVP_MD* algorithm);
  ~EvpDigest();  // OpenSSL clears the context as it frees it

 private:
  static constexpr std::size_t kMaxDigestSize = 64;
  struct FreeContext {
    void operator()(EVP_MD_CTX* context) const;
  };

  const EVP_MD* algorithm_;
  std::unique_ptr<EVP_MD_CTX, FreeContext> context_;
  std::size_t size_;
  uint8_t digest_[kMaxDigestSize] = {};
};
