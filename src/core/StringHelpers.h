// core/StringHelpers.h
// Free functions on byte strings: texts from numbers and back, search and edit, hex, and the
// length-prefixed string record. Stateless; any thread.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// Texts from values. FormatString gives the whole formatted text, or "" when formatting fails.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string MakeString(const char* text);  // nullptr gives ""
std::string CharToString(char c);
std::string ByteToString(uint8_t value);
std::string IntToString(int32_t value);
std::string UIntToString(uint32_t value);
std::string Int64ToString(int64_t value);
std::string BoolToString(bool value);       // "1" or "0"
std::string DoubleToString(double value);   // "%1.5f"

// Numbers from texts: leading white space skipped, reading stops at the first byte that cannot
// continue the number. Values out of range are clamped to the type's range; no number gives 0.
bool IsInteger(const std::string& text);
bool IsNumber(const std::string& text);
int32_t ToInt(const std::string& text);
float ToFloat(const std::string& text);
double ToDouble(const std::string& text);

// Searching and editing. Positions are byte offsets; std::string::npos when not found.
std::string::size_type FindSubstring(const std::string& text, const char* pattern);
std::string SubString(const std::string& text, std::string::size_type start, int32_t count);
std::string Trim(const std::string& text);
std::string TrimChar(const std::string& text, char c);
std::string ReplaceFirst(const std::string& text, const std::string& pattern, const std::string& replacement);
std::string ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement);
std::string RemoveAll(const std::string& text, const std::string& pattern);
int32_t CountOccurrences(const std::string& text, const std::string& pattern);
std::vector<std::string> Split(const std::string& text, char separator);
std::string InsertAt(const std::string& text, const std::string& insertion, std::string::size_type position);
std::string EraseCharAt(const std::string& text, std::string::size_type position);
std::string PadLeftZeros(const std::string& text, int32_t count);
std::string PadRight(const std::string& text, int32_t count, char c);
std::string ToUpper(const std::string& text);
std::string ToLower(const std::string& text);

// Bytes.
std::vector<uint8_t> HexToBytes(const std::string& text);
std::string BytesToHex(const std::vector<uint8_t>& bytes);  // upper case
std::string BytesToString(const std::vector<uint8_t>& bytes);

// The length-prefixed string record: uint32 block size (length + 1), uint32 length, the text and
// a zero byte, little-endian. Reading caps the block at kMaxLengthPrefixedBlock; a larger block
// fails the stream and leaves the target as it was.
constexpr uint32_t kMaxLengthPrefixedBlock = 1u << 20;
void WriteLengthPrefixedString(std::ostream& out, const std::string& text);
void ReadLengthPrefixedString(std::istream& in, std::string& target);

// The bytes of the embedded "TEXT" resource with that id; "" when there is none.
std::string LoadTextResource(int id);
