// core/DataKeys.h
// The key material of the program's data files: the descrambler's constants (Encryptor.h) and the
// element-file key, from which the element files' AES key and chaining block are built; and the
// server link's text-message scrambler constants (network/StreamScrambler.h), which the servers
// hold too. They are
// settings, read at start-up from a small text file under Viewer/ ("name = value" lines, "#"
// comments); a missing file or setting means the built-in value, which is the one the shipped
// data are made with. Values are keys and are never logged.
// Written by LoadDataKeys on the main thread at start-up, before other threads exist; read after.
#pragma once

#include <string>
#include <vector>

#include "core/Encryptor.h"

// Relative to the working directory, which start-up makes the executable's folder.
constexpr const char* kDataKeysPath = "Viewer/datakeys.cfg";

// The link scrambler's constants: value = (value * multiplier) % modulus + increment from seed.
struct LinkScramblerKeys {
  int32_t seed;
  int32_t multiplier;
  int32_t modulus;  // 1 or more: the keystream divides by it
  int32_t increment;
};

struct DataKeys {
  DescramblerKeys descrambler;
  LinkScramblerKeys link;
  // 32 or more printable characters; the first 32 are hexadecimal digits (the AES-128 key text).
  std::string element_key;
};

const DataKeys& BuiltInDataKeys();

// The settings in a file's text. A line that cannot be used is logged with the source name, its
// line number and the setting's name (also added to problems when given), and leaves that
// setting at its built-in value.
DataKeys ParseDataKeys(const std::string& text, const std::string& source,
                       std::vector<std::string>* problems = nullptr);
// The file form of the keys, every setting on its line; ParseDataKeys reads it back unchanged.
std::string DataKeysText(const DataKeys& keys);

// Reads the settings file (missing: the built-in keys), makes the keys current and configures
// the descrambler with them. Start-up calls it once after opening its log, before any data file
// is read. problems as for ParseDataKeys.
void LoadDataKeys(const std::string& path = kDataKeysPath, std::vector<std::string>* problems = nullptr);
const DataKeys& CurrentDataKeys();

// The element files' AES key text (the first 32 characters of the element key) and chaining-block
// text (the SHA-256 of the whole element key, in hexadecimal), for an AesCipher in chained mode.
std::string ElementKeyText(const DataKeys& keys = CurrentDataKeys());
std::string ElementChainingText(const DataKeys& keys = CurrentDataKeys());
