// gui/RgbaImage.h
// A picture decoded on the CPU (PNG, JPEG, BMP, TGA and the other formats stb_image reads) into
// 8-bit RGBA with colours multiplied by alpha. Needs no OpenGL context, so picture sizes are known
// in headless code. A plain value; decoding may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RgbaImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;  // width x height x 4 bytes, premultiplied

  bool Empty() const { return pixels.empty(); }

  // flip_rows puts the picture's bottom row first, the order in which OpenGL takes rows, so that the
  // texture shows the picture upright when drawn with t = 1 at the top. Each returns an empty image
  // when the bytes cannot be decoded (or the file cannot be read, or no resource has the id).
  static RgbaImage Decode(const unsigned char* bytes, std::size_t size, bool flip_rows);
  static RgbaImage DecodeFile(const std::string& path, bool flip_rows);
  // The program's RCDATA resource with that id (core/ProgramResources.h).
  static RgbaImage DecodeResource(int id, bool flip_rows);
};
