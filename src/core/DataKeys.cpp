/*
 * Turns "name = value" text into a DataKeys and back, and holds the set the program currently
 * uses. Parsing starts from the built-in set and lets each usable line overwrite one field through
 * its row in kSettings; writing walks the same rows. LoadDataKeys stores the result in the one
 * object behind LoadedKeys and then configures the Encryptor from it. That object has no lock, so
 * loading has to finish before other threads read it.
 */
#include "core/DataKeys.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "core/FileHelpers.h"
#include "core/Log.h"
#include "core/SHA2.h"
#include "core/StringHelpers.h"

namespace {
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr std::size_t kKeyTextLength = 32;

// The whole text must be one decimal integer within [low, high].
bool ReadInteger(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  // strtoll would skip leading spaces, and on empty text it would stop at the end with 0, which
  // the checks below would accept.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so an older error would otherwise refuse a
  // good number.
  errno = 0;
  const long long read = std::strtoll(text.c_str(), &end, 10);
  // The end pointer must reach the end of the text: "12x" stops at the x and is refused.
  if (errno != 0 || end != text.c_str() + text.size() || read < low || read > high) return false;
  value = read;
  return true;
}

// Leaves target untouched on failure, which is how a refused line keeps the value already there.
// The modulus rows pass low as 1, so "0" is refused before it can become a divisor.
bool ReadKeyInt32(const std::string& text, int64_t low, int32_t& target) {
  int64_t value = 0;
  if (!ReadInteger(text, low, kInt32Max, value)) return false;
  target = static_cast<int32_t>(value);
  return true;
}

bool IsPrintable(const std::string& text) {
  for (char c : text)
    if (!std::isprint(static_cast<unsigned char>(c))) return false;
  return true;
}

bool ReadShifts(const std::string& text, std::vector<uint8_t>& target) {
  // Collected apart from target, so a bad piece late in the list cannot leave a half-replaced
  // cycle.
  std::vector<uint8_t> shifts;
  for (const std::string& piece : Split(text, ',')) {
    int64_t shift = 0;
    if (!ReadInteger(Trim(piece), 0, 31, shift)) return false;
    shifts.push_back(static_cast<uint8_t>(shift));
  }
  // The comma test refuses "3,7," whether or not Split yields a last empty piece. Testing
  // shifts.empty() first also keeps back() off an empty text.
  if (shifts.empty() || shifts.size() > kMaxShiftCycle || text.back() == ',') return false;
  target = shifts;
  return true;
}

std::string WriteShifts(const std::vector<uint8_t>& shifts) {
  std::string text;
  for (uint8_t shift : shifts) text += (text.empty() ? "" : ",") + ByteToString(shift);
  return text;
}

bool ReadHeader(const std::string& text, std::string& target) {
  if (text.size() != kStreamHeaderSize || !IsPrintable(text)) return false;
  target = text;
  return true;
}

bool ReadElementKey(const std::string& text, std::string& target) {
  // The length test comes first because the loop below indexes the first 32 characters unchecked.
  if (text.size() < kKeyTextLength || !IsPrintable(text)) return false;
  for (std::size_t i = 0; i < kKeyTextLength; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  target = text;
  return true;
}

// One row per setting: loading, checking, defaults and writing all read these rows.
struct Setting {
  const char* name;
  const char* expected;  // what a usable value looks like, for the log
  bool (*read)(const std::string& value, DataKeys& keys);
  std::string (*write)(const DataKeys& keys);
};

// Lambdas without captures, so they convert to the plain function pointers of Setting. A new
// setting needs only its row here, and row order is the order DataKeysText writes. The expected
// text is separate from the check in read, so a changed range has to be changed in both.
const Setting kSettings[] = {
    {"descrambler.seed", "an integer from -2147483648 to 2147483647",
     [](const std::string& v, DataKeys& k) { return ReadKeyInt32(v, kInt32Min, k.descrambler.seed); },
     [](const DataKeys& k) { return IntToString(k.descrambler.seed); }},
    {"descrambler.multiplier", "an integer from -2147483648 to 2147483647",
     [](const std::string& v, DataKeys& k) { return ReadKeyInt32(v, kInt32Min, k.descrambler.multiplier); },
     [](const DataKeys& k) { return IntToString(k.descrambler.multiplier); }},
    {"descrambler.modulus", "an integer from 1 to 2147483647",
     [](const std::string& v, DataKeys& k) { return ReadKeyInt32(v, 1, k.descrambler.modulus); },
     [](const DataKeys& k) { return IntToString(k.descrambler.modulus); }},
    {"descrambler.increment", "an integer from -2147483648 to 2147483647",
     [](const std::string& v, DataKeys& k) { return ReadKeyInt32(v, kInt32Min, k.descrambler.increment); },
     [](const DataKeys& k) { return IntToString(k.descrambler.increment); }},
    {"descrambler.shifts", "1 to 16 shifts from 0 to 31, separated by commas",
     [](const std::string& v, DataKeys& k) { return ReadShifts(v, k.descrambler.shifts); },
     [](const DataKeys& k) { return WriteShifts(k.descrambler.shifts); }},
    {"descrambler.header", "exactly 10 printable characters",
     [](const std::string& v, DataKeys& k) { return ReadHeader(v, k.descrambler.header); },
     [](const DataKeys& k) { return k.descrambler.header; }},
    {"link.seed", "an integer from -2147483648 to 2147483647",
     [](const std::string& v, DataKeys& k) { return ReadKeyInt32(v, kInt32Min, k.link.seed); },
     [](const DataKeys& k) { return IntToString(k.link.seed); }},
    {"link.multiplier", "an integer from -2147483648 to 2147483647",
     [](const std::string& v, DataKeys& k) { return ReadKeyInt32(v, kInt32Min, k.link.multiplier); },
     [](const DataKeys& k) { return IntToString(k.link.multiplier); }},
    {"link.modulus", "an integer from 1 to 2147483647",
     [](const std::string& v, DataKeys& k) { return ReadKeyInt32(v, 1, k.link.modulus); },
     [](const DataKeys& k) { return IntToString(k.link.modulus); }},
    {"link.increment", "an integer from -2147483648 to 2147483647",
     [](const std::string& v, DataKeys& k) { return ReadKeyInt32(v, kInt32Min, k.link.increment); },
     [](const DataKeys& k) { return IntToString(k.link.increment); }},
    {"element.key", "32 hexadecimal digits, then any printable characters",
     [](const std::string& v, DataKeys& k) { return ReadElementKey(v, k.element_key); },
     [](const DataKeys& k) { return k.element_key; }},
};

const Setting* FindSetting(const std::string& name) {
  for (const Setting& setting : kSettings)
    if (name == setting.name) return &setting;
  return nullptr;
}

// Built on first use, so a caller that comes before LoadDataKeys gets the built-in keys.
DataKeys& LoadedKeys() {
  static DataKeys keys = BuiltInDataKeys();
  return keys;
}
}  // namespace

const DataKeys& BuiltInDataKeys() {
  // Filled by position: the link values follow the member order seed, multiplier, modulus,
  // increment, so reordering that struct would silently swap them.
  static const DataKeys keys{Encryptor::BuiltInKeys(), {20061, 1103515245, 2147483647, 12345},
                             "7C3E9A15D04B86F2A1E5C9370B6D4F28:vexa-atlas"};
  return keys;
}

DataKeys ParseDataKeys(const std::string& text, const std::string& source, std::vector<std::string>* problems) {
  DataKeys keys = BuiltInDataKeys();
  const auto report = [problems](const std::string& problem) {
    LOG_FAILURE("ParseDataKeys", problem);
    if (problems != nullptr) problems->push_back(problem);
  };
  const std::vector<std::string> lines = Split(text, '\n');
  // Counts from 1 so that the reported number matches what a text editor shows.
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    const std::string line = Trim(lines[number - 1]);
    // A # starts a comment only at the beginning of a line: "link.seed = 5 # note" has the value
    // "5 # note" and is refused.
    if (line.empty() || line[0] == '#') continue;
    // Only the first equals sign splits the line, so an element key may contain further ones.
    const std::string::size_type equals = line.find('=');
    // Without an equals sign, substr takes the whole line; the name is not used before that case
    // is handled below.
    const std::string name = Trim(line.substr(0, equals));
    const std::string where = FormatString("%s: line %zu: ", source.c_str(), number);
    if (equals == std::string::npos) {
      report(where + "no \"name = value\" line; ignored");
      continue;
    }
    const Setting* setting = FindSetting(name);
    if (setting == nullptr) {
      report(where + "unknown setting \"" + name + "\"; ignored");
      continue;
    }
    // The report gives the setting's name and expected form but not the refused value, which may
    // be key material.
    if (!setting->read(Trim(line.substr(equals + 1)), keys))
      report(where + setting->name + " is not " + setting->expected + "; the built-in value stays");
  }
  return keys;
}

std::string DataKeysText(const DataKeys& keys) {
  std::string text =
      "# Keys of the program's data files: the descrambler of the scrambled tables and outlines,\n"
      "# the server link's message scrambler and the key of the enciphered element files. The data\n"
      "# and the servers must be made with the same values.\n";
  for (const Setting& setting : kSettings) text += std::string(setting.name) + " = " + setting.write(keys) + "\n";
  return text;
}

// Replaces the whole set: a second load starts again from the built-in keys and inherits nothing
// from the first. A file that yields no bytes counts as missing and adds nothing to problems.
void LoadDataKeys(const std::string& path, std::vector<std::string>* problems) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (bytes.empty()) {
    LoadedKeys() = BuiltInDataKeys();
    Log("Data keys: built-in (no " + path + ")");
  } else {
    LoadedKeys() = ParseDataKeys(BytesToString(bytes), path, problems);
    Log("Data keys: " + path);
  }
  // Reads the stored set, so it has to come after the assignment above.
  if (!Encryptor::Configure(LoadedKeys().descrambler))
    LOG_FAILURE("LoadDataKeys", "descrambler keys refused; the keys in use stay");
}

// Refers to the stored object itself, so a reference kept across a later LoadDataKeys shows the
// new keys.
const DataKeys& CurrentDataKeys() { return LoadedKeys(); }

std::string ElementKeyText(const DataKeys& keys) { return keys.element_key.substr(0, kKeyTextLength); }

// Hashes the whole key, so changing only the characters after the first 32 changes this text while
// ElementKeyText stays the same.
std::string ElementChainingText(const DataKeys& keys) { return Sha256Hex(keys.element_key); }
