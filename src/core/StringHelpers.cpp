/*
 * Converts between byte strings and numbers, searches and edits strings, and reads and writes the
 * length-prefixed record. The editing functions build a new string and leave their argument
 * unchanged. The number readers share ReadInt64 and ReadDouble, which accept a numeric prefix, so
 * IsInteger and ToInt agree on what counts as a number. Positions past the end, empty patterns and
 * texts without digits have defined plain results.
 */
#include "core/StringHelpers.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/ProgramResources.h"

// Formats twice: the first pass only measures, the second writes into a string of that size. An
// empty result can mean either empty output or a failure.
std::string FormatString(const char* format, ...) {
  if (format == nullptr) return "";
  va_list args;
  va_start(args, format);
  va_list measure;
  // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
  // second pass.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    // vsnprintf also writes a terminating zero; the extra byte is cut off again once the length
    // matches.
    text.resize(static_cast<std::size_t>(length) + 1);
    if (std::vsnprintf(&text[0], text.size(), format, args) == length)
      text.resize(static_cast<std::size_t>(length));
    else
      text.clear();
  }
  va_end(args);
  return text;
}

std::string MakeString(const char* text) { return text == nullptr ? std::string() : std::string(text); }
std::string CharToString(char c) { return std::string(1, c); }
// Gives the number, not the character: 65 becomes "65", where CharToString would give "A".
std::string ByteToString(uint8_t value) { return FormatString("%u", static_cast<unsigned>(value)); }
std::string IntToString(int32_t value) { return FormatString("%d", value); }
std::string UIntToString(uint32_t value) { return FormatString("%u", value); }
std::string Int64ToString(int64_t value) { return FormatString("%lld", static_cast<long long>(value)); }
std::string BoolToString(bool value) { return value ? "1" : "0"; }
std::string DoubleToString(double value) { return FormatString("%1.5f", value); }

namespace {
// strtoll/strtod report how far they read; nothing read means "no number".
bool ReadInt64(const std::string& text, long long& value) {
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(start, &end, 10);
  return end != start;
}

bool ReadDouble(const std::string& text, double& value) {
  const char* start = text.c_str();
  char* end = nullptr;
  value = std::strtod(start, &end);
  return end != start;
}
}  // namespace

// A numeric prefix is enough: "12abc" counts as an integer, "abc" and "" do not.
bool IsInteger(const std::string& text) {
  long long value;
  return ReadInt64(text, value);
}

bool IsNumber(const std::string& text) {
  double value;
  return ReadDouble(text, value);
}

// strtoll already saturates at the 64-bit limits, so even longer digit strings clamp correctly
// here: "3000000000" gives 2147483647.
int32_t ToInt(const std::string& text) {
  long long value;
  if (!ReadInt64(text, value)) return 0;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The limits are tested as doubles before the cast, because converting a double outside float's
// range is undefined. "1e50" gives the largest float, and so does "inf".
float ToFloat(const std::string& text) {
  const double value = ToDouble(text);
  if (std::isnan(value)) return 0.0f;
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::max();
  if (value < -kMax) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

// strtod also accepts "nan", which becomes 0 here so that callers never receive a NaN.
double ToDouble(const std::string& text) {
  double value;
  if (!ReadDouble(text, value) || std::isnan(value)) return 0.0;
  return value;
}

// A null pattern is searched as an empty one, which is found at 0.
std::string::size_type FindSubstring(const std::string& text, const char* pattern) {
  return text.find(pattern == nullptr ? "" : pattern);
}

std::string SubString(const std::string& text, std::string::size_type start, int32_t count) {
  // substr throws when start is past the end, and a negative count would turn into a huge length;
  // both give "" instead.
  if (start >= text.size() || count <= 0) return "";
  return text.substr(start, static_cast<std::string::size_type>(count));
}

namespace {
// The range from tab to carriage return takes in line feed, vertical tab and form feed. Unlike
// isspace, the test does not depend on the locale.
bool IsCWhiteSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Cuts the bytes that keep rejects from both ends and leaves those inside. For "  a b " with
// blanks trimmed, first is 2 and last is 4, so three bytes remain: "a b".
template <typename Keep>
std::string TrimWhere(const std::string& text, Keep keep) {
  std::string::size_type first = 0;
  while (first < text.size() && !keep(static_cast<unsigned char>(text[first]))) ++first;
  // Once this has passed, a kept byte exists, so the backward loop below needs no bounds check and
  // size() - 1 cannot wrap.
  if (first == text.size()) return "";
  std::string::size_type last = text.size() - 1;
  while (!keep(static_cast<unsigned char>(text[last]))) --last;
  return text.substr(first, last - first + 1);
}
}  // namespace

std::string Trim(const std::string& text) {
  return TrimWhere(text, [](unsigned char c) { return !IsCWhiteSpace(c); });
}

std::string TrimChar(const std::string& text, char c) {
  // Both sides are compared as unsigned char; a signed c above 0x7F would be negative and never
  // match.
  const unsigned char trimmed = static_cast<unsigned char>(c);
  return TrimWhere(text, [trimmed](unsigned char b) { return b != trimmed; });
}

std::string ReplaceFirst(const std::string& text, const std::string& pattern, const std::string& replacement) {
  // find reports an empty pattern at 0, which would put the replacement in front of the text.
  if (pattern.empty()) return text;
  const std::string::size_type at = text.find(pattern);
  if (at == std::string::npos) return text;
  std::string result = text;
  result.replace(at, pattern.size(), replacement);
  return result;
}

std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement) {
  // An empty pattern would match again at the same place, so the loop below would never advance.
  if (pattern.empty()) return text;
  // Built anew: replacing in place moves the whole rest of a long text at every occurrence.
  std::string result;
  result.reserve(text.size());
  std::string::size_type from = 0;
  for (std::string::size_type at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
    result.append(text, from, at - from);
    result += replacement;  // inserted text is never searched again
    // The search resumes after the whole match, so matches do not overlap: "aaa" with "aa"
    // replaced by "b" gives "ba".
    from = at + pattern.size();
  }
  result.append(text, from, std::string::npos);
  return result;
}

std::string RemoveAll(const std::string& text, const std::string& pattern) {
  if (pattern.empty()) return text;
  // An occurrence that a removal joins together goes too, as when removing until none is left;
  // taken off the end as the text is copied, so a long text is read once.
  std::string result;
  result.reserve(text.size());
  // With "aabb" and "ab", the result grows to "aab", shrinks to "a", grows to "ab" and ends empty.
  for (const char c : text) {
    result += c;
    if (result.size() >= pattern.size() && result.compare(result.size() - pattern.size(), pattern.size(), pattern) == 0)
      result.resize(result.size() - pattern.size());
  }
  return result;
}

// Counts matches that do not overlap: "aa" occurs twice in "aaaa".
int32_t CountOccurrences(const std::string& text, const std::string& pattern) {
  if (text.empty() || pattern.empty()) return 0;
  int32_t count = 0;
  for (std::string::size_type at = text.find(pattern); at != std::string::npos;
       at = text.find(pattern, at + pattern.size()))
    ++count;
  return count;
}

// Empty pieces are kept except after the last separator: "a,,b," gives "a", "" and "b", and an
// empty text gives no pieces.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string::size_type from = 0;
  for (std::string::size_type at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  if (from < text.size()) pieces.push_back(text.substr(from));
  return pieces;
}

std::string InsertAt(const std::string& text, const std::string& insertion, std::string::size_type position) {
  std::string result = text;
  // A position past the end, npos included, appends; insert itself would throw.
  result.insert(position < result.size() ? position : result.size(), insertion);
  return result;
}

std::string EraseCharAt(const std::string& text, std::string::size_type position) {
  std::string result = text;
  if (position < result.size()) result.erase(position, 1);
  return result;
}

// count is the number of zeros added, not the final width: "7" with 2 gives "007". PadRight counts
// the same way.
std::string PadLeftZeros(const std::string& text, int32_t count) {
  return count <= 0 ? text : std::string(static_cast<std::size_t>(count), '0') + text;
}

std::string PadRight(const std::string& text, int32_t count, char c) {
  return count <= 0 ? text : text + std::string(static_cast<std::size_t>(count), c);
}

// Changes ASCII letters only, whatever the locale, so bytes above 0x7F pass through unchanged.
// ToLower does the same.
std::string ToUpper(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string ToLower(const std::string& text) {
  std::string result = text;
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

// Takes two characters per byte and ignores an odd last one: "1F2" gives the single byte 0x1F. A
// pair that does not start as a number gives 0.
std::vector<uint8_t> HexToBytes(const std::string& text) {
  std::vector<uint8_t> bytes(text.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char pair[3] = {text[2 * i], text[2 * i + 1], '\0'};
    bytes[i] = static_cast<uint8_t>(std::strtol(pair, nullptr, 16));
  }
  return bytes;
}

std::string BytesToHex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // The high half comes first: 0xAB gives 'A' and then 'B'.
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 15]);
  }
  return text;
}

std::string BytesToString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

namespace {
// Shifts put the lowest byte first whatever the machine's byte order; ReadUInt32LE reverses this.
void WriteUInt32LE(std::ostream& out, uint32_t value) {
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 24)};
  out.write(bytes, 4);
}

bool ReadUInt32LE(std::istream& in, uint32_t& value) {
  unsigned char bytes[4];
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) return false;
  // The top byte is widened to uint32_t first, since a value of 128 or more shifted by 24 does not
  // fit an int.
  value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
  return true;
}
}  // namespace

void WriteLengthPrefixedString(std::ostream& out, const std::string& text) {
  if (!out) return;
  const uint32_t length = static_cast<uint32_t>(text.size());
  WriteUInt32LE(out, length + 1);
  WriteUInt32LE(out, length);
  // The extra byte is the terminator that c_str guarantees. "abc" is written as block 4, length 3
  // and four bytes, 12 in all.
  out.write(text.c_str(), static_cast<std::streamsize>(length) + 1);
}

void ReadLengthPrefixedString(std::istream& in, std::string& target) {
  if (!in) return;
  uint32_t block = 0;
  uint32_t length = 0;
  // An incomplete header returns before target is touched; the stream's own state shows the
  // failure.
  if (!ReadUInt32LE(in, block) || !ReadUInt32LE(in, length)) return;
  // The check comes before the allocation, so a damaged size cannot ask for up to 4 GiB.
  if (block > kMaxLengthPrefixedBlock) {
    in.setstate(std::ios::failbit);
    return;
  }
  std::string bytes(block, '\0');
  in.read(&bytes[0], block);
  // A stream that ends early leaves fewer bytes than block; those that arrived are kept, and read
  // has set failbit.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  // The text ends at the first zero byte, or at the block's end when there is none; the stored
  // length is read but does not decide this.
  target = bytes.substr(0, bytes.find('\0'));
}

std::string LoadTextResource(int id) {
  const ProgramResource* resource = FindProgramResource("TEXT", id);
  if (resource == nullptr) return "";
  // The size is passed explicitly, so the data needs no terminating zero and may contain zeros.
  return std::string(reinterpret_cast<const char*>(resource->data), resource->size);
}
