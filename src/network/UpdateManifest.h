// network/UpdateManifest.h
// The list of what an update may install, signed with the project's update key (Ed25519). It
// travels as an ordinary file of the update folder, "Download/update.manifest":
//   signature <128 hexadecimal digits: the Ed25519 signature of every byte after this line>
//   version <the update's version, a whole number from 1; each update's is above the last one's>
//   <64 hexadecimal digits: SHA-256 of the file> <size in bytes> <path relative to the base folder>
//   ...
// one file a line, paths with "/" and checked like every received name. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kUpdateManifestPath = "Download/update.manifest";

struct ManifestEntry {
  std::string sha256;  // upper-case hexadecimal
  uint64_t size = 0;
  std::string path;
};

struct VerifiedManifest {
  bool accepted = false;
  int64_t version = 0;
  std::vector<ManifestEntry> entries;
  std::string refusal;  // why it was refused, for the log (never key material)
};

// True when the text is a public key: 64 hexadecimal digits.
bool IsUpdateKey(const std::string& public_key_hex);
// Checks the signature with the public key (64 hexadecimal digits) and reads the entries.
VerifiedManifest VerifyManifest(const std::string& text, const std::string& public_key_hex);

// The manifest's body lines (the version, then the entries); with SignedManifestText the form the
// service ships.
std::string ManifestBody(int64_t version, const std::vector<ManifestEntry>& entries);
// "signature <hex>\n" + body, signed with the raw 32-byte private key; "" when signing failed.
std::string SignedManifestText(const std::string& body, const std::string& private_key_hex);
// A fresh key pair as hexadecimal texts (for test and demo keys only).
bool GenerateUpdateKeyPair(std::string& private_key_hex, std::string& public_key_hex);
