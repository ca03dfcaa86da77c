// tools/JpegFile.h
// Writes an 8-bit image as one baseline JPEG file through libjpeg, at the finest quantisation
// (quality 100 with baseline tables: every table entry 1), so a screenshot keeps what the window
// showed as closely as a baseline file can. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

// Writes `height` rows of `width` x `components` bytes each, top row first, from `pixels` (RGB for
// three or more components, grey for fewer). True when the whole file was written. A file that
// cannot be opened logs "Unable to open/save file!"; a libjpeg error abandons the file (the part
// already written stays on disk) without a log line. Either way the result is false.
bool SaveJpegFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t components);
