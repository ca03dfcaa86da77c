// tools/JpegFile.h
// Writes an 8-bit image as one baseline JPEG file through libjpeg, at the finest quantisation
// (quality 100 with baseline tables: every table entry 1), so a screenshot keeps what the window
// showed as closely as a baseline file can. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

// Writes `height` rows of `width` x `components` bytes each, top row first, from `pixels` (RGB for
// three or more components, grey for fewer). True when the whole file was written. The picture is
// compressed in memory first and the file replaced whole (core/ReplaceFile.h): a failure leaves
// what was there and no part of a file. A file that cannot be written logs "Unable to open/save
// file!"; a libjpeg error is not logged. Either way the result is false and the reason, in words
// for the user, goes to `problem` when given.
// The reason given when libjpeg could not compress the picture.
constexpr const char* kNotCompressed = "the picture could not be compressed";
// The bytes of the JPEG file SaveJpegFile writes, into `file`; false (and `file` empty) when
// libjpeg could not compress the picture.
bool EncodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int32_t components, std::string& file);
bool SaveJpegFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t components, std::string* problem = nullptr);
