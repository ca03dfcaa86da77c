/*
 * Checks a signed update manifest and turns it into entries, and also makes such manifests and the
 * Ed25519 key pairs behind them. The text is one signature line followed by a body, and the
 * signature covers every byte of the body after the first newline. Verification checks the key,
 * then the signature, and only then parses the body, so no unsigned field is interpreted. Keys and
 * signatures travel as hex, converted by the same two helpers in both directions.
 */
#include "network/UpdateManifest.h"

#include <openssl/evp.h>

#include <cctype>
#include <memory>

#include "core/SettingsTable.h"
#include "core/StringHelpers.h"
#include "network/ReceivedName.h"

namespace {
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;
constexpr const char* kSignaturePrefix = "signature ";

// Lets the OpenSSL objects be released on every early return below.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

// Takes exactly two digits a byte, in either case. Each digit shifts the byte left by four bits
// and fills the low half: "a7" gives 0x0a, then 0xa7. On a bad digit, out is left partly filled.
bool FromHex(const std::string& hex, std::size_t bytes, std::vector<uint8_t>& out) {
  if (hex.size() != bytes * 2) return false;
  out.assign(bytes, 0);
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const int c = std::tolower(static_cast<unsigned char>(hex[i]));
    int value = 0;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else return false;
    out[i / 2] = static_cast<uint8_t>(out[i / 2] << 4 | value);
  }
  return true;
}

std::string ToHex(const uint8_t* bytes, std::size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 15];
  }
  return hex;
}

// As core/SHA2.h writes digests: upper case.
bool IsDigestHex(const std::string& text, std::size_t length) {
  if (text.size() != length) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}
}  // namespace

bool IsUpdateKey(const std::string& public_key_hex) {
  std::vector<uint8_t> bytes;
  // Tests only the length and the digits, not whether OpenSSL accepts the key.
  return FromHex(public_key_hex, kKeyBytes, bytes);
}

VerifiedManifest VerifyManifest(const std::string& text, const std::string& public_key_hex) {
  VerifiedManifest result;
  // Drops entries parsed before the bad line, so a refusal never hands back a partial list;
  // accepted is still false here.
  const auto refuse = [&result](const std::string& why) {
    result.refusal = why;
    result.entries.clear();
    return result;
  };
  std::vector<uint8_t> key_bytes, signature;
  if (!FromHex(public_key_hex, kKeyBytes, key_bytes)) return refuse("no usable update key is set");
  const std::string::size_type first_end = text.find('\n');
  // The prefix is 10 characters and holds no newline, so once it matches, a newline found lies at
  // 10 or later and the subtraction cannot wrap. The rest of the line must be exactly 128 hex
  // digits.
  if (text.compare(0, 10, kSignaturePrefix) != 0 || first_end == std::string::npos ||
      !FromHex(text.substr(10, first_end - 10), kSignatureBytes, signature))
    return refuse("the manifest is not signed");
  const std::string body = text.substr(first_end + 1);
  constexpr const char* kVersionPrefix = "version ";
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key_bytes.data(), key_bytes.size()));
  Context context(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so no digest is named and the body is verified in one call.
  // OpenSSL can report failure as zero or a negative number, hence the comparison with 1.
  if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestVerify(context.get(), signature.data(), signature.size(),
                       reinterpret_cast<const uint8_t*>(body.data()), body.size()) != 1)
    return refuse("the manifest's signature does not match the update key");
  bool first = true;
  for (const std::string& line : Split(body, '\n')) {
    if (first) {
      // Signed with the entries, so that an older update cannot be passed off as a new one.
      first = false;
      if (line.rfind(kVersionPrefix, 0) != 0 || !ParseWholeNumber(line.substr(8), &result.version) ||
          result.version < 1)
        return refuse("the manifest has no version");
      continue;
    }
    if (line.empty()) continue;
    const std::string::size_type blank1 = line.find(' ');
    // Only the first two blanks separate fields, so a path may contain blanks: "<hash> 1204
    // Viewer/my file.txt" gives size 1204 and path "Viewer/my file.txt". A missing first blank
    // carries over into blank2, so one test covers both.
    const std::string::size_type blank2 = blank1 == std::string::npos ? blank1 : line.find(' ', blank1 + 1);
    if (blank2 == std::string::npos) return refuse("a manifest line is not \"hash size path\"");
    ManifestEntry entry;
    entry.sha256 = line.substr(0, blank1);
    const std::string size = line.substr(blank1 + 1, blank2 - blank1 - 1);
    int64_t value = 0;
    const CheckedName name = CheckReceivedName(line.substr(blank2 + 1));
    if (!IsDigestHex(entry.sha256, 64) || !ParseWholeNumber(size, &value) || value < 0 || !name.accepted)
      return refuse("a manifest line is not \"hash size path\"");
    entry.size = static_cast<uint64_t>(value);
    // Keeps the checked form of the name, not the raw text of the line.
    entry.path = name.relative;
    result.entries.push_back(entry);
  }
  result.accepted = true;
  return result;
}

// Writes the layout VerifyManifest parses, with the entries in the given order, which is also the
// order of installation. Digests are copied as they are, so they must already be upper case.
std::string ManifestBody(int64_t version, const std::vector<ManifestEntry>& entries) {
  std::string body = "version " + std::to_string(version) + "\n";
  for (const ManifestEntry& e : entries) body += e.sha256 + " " + std::to_string(e.size) + " " + e.path + "\n";
  return body;
}

std::string SignedManifestText(const std::string& body, const std::string& private_key_hex) {
  std::vector<uint8_t> key_bytes;
  if (!FromHex(private_key_hex, kKeyBytes, key_bytes)) return "";
  Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key_bytes.data(), key_bytes.size()));
  Context context(EVP_MD_CTX_new());
  uint8_t signature[kSignatureBytes];
  // Holds the buffer's capacity going in and the signature's length coming out.
  std::size_t length = sizeof signature;
  if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const uint8_t*>(body.data()),
                     body.size()) != 1)
    return "";
  // The body must follow unchanged, since altering even one byte after signing makes verification
  // fail.
  return kSignaturePrefix + ToHex(signature, length) + "\n" + body;
}

bool GenerateUpdateKeyPair(std::string& private_key_hex, std::string& public_key_hex) {
  EVP_PKEY* raw = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
      EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
  if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &raw) != 1)
    return false;
  // Takes ownership of the generated key, so it is freed whichever export fails.
  Key key(raw);
  uint8_t bytes[kKeyBytes];
  std::size_t length = kKeyBytes;
  if (EVP_PKEY_get_raw_private_key(key.get(), bytes, &length) != 1) return false;
  private_key_hex = ToHex(bytes, length);
  // The previous call overwrote length with the size it wrote, so the capacity is set again. If
  // the public export fails, private_key_hex is already filled; use the pair only when true is
  // returned.
  length = kKeyBytes;
  if (EVP_PKEY_get_raw_public_key(key.get(), bytes, &length) != 1) return false;
  public_key_hex = ToHex(bytes, length);
  return true;
}
