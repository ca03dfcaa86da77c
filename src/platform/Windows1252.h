// platform/Windows1252.h
// Conversions between the program's byte text (Windows-1252: codes 128-159 hold the typographic
// signs, 160-255 are Latin-1) and the UTF-8 of the windowing system, the speech engine and the
// clipboard. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The Windows-1252 byte of a Unicode code point; -1 when the code page has no such character.
int CodePointToWindows1252(uint32_t code_point);
// The Unicode code point of a Windows-1252 byte; the five unassigned bytes map to themselves.
uint32_t Windows1252ToCodePoint(unsigned char byte);

// Characters without a Windows-1252 byte, and each malformed sequence, become '?', as Windows
// converts them; the five unassigned bytes become the control characters of the same value.
std::string Utf8ToWindows1252(const std::string& utf8);
std::string Windows1252ToUtf8(const std::string& text);

}  // namespace platform
