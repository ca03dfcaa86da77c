// core/Hash_t.h
// The common interface of the message digests (SHA1.h, SHA2.h). Calling order for one digest:
// Reset (or a fresh object), any number of Update and UpdateFromFile calls, Final, then HexDigest
// or GetDigest. Digest objects are made and used by their concrete type, as locals; one object,
// one thread at a time. No shared state: any thread may hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Hash_t {
 public:
  // Back to the initial state: initial values, nothing counted.
  virtual void Reset() = 0;
  // Adds count bytes; the other forms call this one.
  virtual void Update(const void* bytes, std::size_t count) = 0;
  void Update(const std::vector<uint8_t>& bytes) { Update(bytes.data(), bytes.size()); }
  void Update(const std::string& text) { Update(text.data(), text.size()); }  // zero bytes included
  // Adds a whole file's bytes, read in 8192-byte pieces; false when there is no path, the file
  // cannot be opened or a read fails (what was read before stays added). Does not finish.
  [[nodiscard]] bool UpdateFromFile(const std::string& path);
  // Pads, finishes and stores the digest; a new digest needs Reset first.
  virtual void Final() = 0;
  // The stored digest as upper-case hexadecimal text, two characters a byte.
  virtual std::string HexDigest() const = 0;
  // Copies the stored digest (DigestSize bytes); false when the destination is missing.
  [[nodiscard]] virtual bool GetDigest(uint8_t* destination) const = 0;
  virtual std::size_t DigestSize() const = 0;

 protected:
  Hash_t() = default;
  ~Hash_t() = default;  // never deleted through this interface
  Hash_t(const Hash_t&) = default;
  Hash_t& operator=(const Hash_t&) = default;
};
