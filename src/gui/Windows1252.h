// gui/Windows1252.h
// Conversion between the program's byte text (Windows-1252, as the clipboard's ANSI form) and the
// UTF-8 text of the system clipboard. Stateless; any thread.
#pragma once

#include <string>

// Every byte becomes its character; the five codes 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) become the control characters of the same value, as Windows converts them.
std::string Windows1252ToUtf8(const std::string& text);
// Every character becomes its 1252 byte; characters 1252 lacks, and malformed UTF-8 bytes, become '?'.
std::string Utf8ToWindows1252(const std::string& utf8);
