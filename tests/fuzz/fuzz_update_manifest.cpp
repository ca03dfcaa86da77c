// Fuzz target: the update manifest. The input is checked as it arrives (its signature fails
// unless the fuzzer forges one) and, signed with a key of the target's own, as a body: every
// signed line is then read as an entry or refused, and an accepted entry keeps its fields.
#include <cstddef>
#include <cstdint>
#include <string>

#include "network/UpdateManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static std::string private_key, public_key;
  static const bool keys = GenerateUpdateKeyPair(private_key, public_key);
  if (!keys) __builtin_trap();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (VerifyManifest(text, public_key).accepted) __builtin_trap();  // nobody else holds the key
  const std::string signed_text = SignedManifestText(text, private_key);
  if (signed_text.empty()) return 0;
  const VerifiedManifest manifest = VerifyManifest(signed_text, public_key);
  if (manifest.accepted) {
    for (const ManifestEntry& entry : manifest.entries)
      if (entry.sha256.size() != 64 || entry.path.empty()) __builtin_trap();
    const VerifiedManifest again =
        VerifyManifest(SignedManifestText(ManifestBody(manifest.version, manifest.entries), private_key), public_key);
    if (again.entries.size() != manifest.entries.size() || again.version != manifest.version)
      __builtin_trap();  // what was read writes and reads back the same
  }
  return 0;
}
