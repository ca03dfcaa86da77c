// tools/DecodedJpeg.h
// Reads a JPEG file back with libjpeg for the screenshot tests: its size, components and rows
// (top row first). A file that libjpeg refuses gives an image of width 0. Test thread only.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

struct DecodedJpeg {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> pixels;  // rows of width x components bytes, top row first

  const uint8_t* At(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * components];
  }
};

namespace decoded_jpeg_detail {
struct Errors {
  jpeg_error_mgr standard;
  std::jmp_buf back;
};
[[noreturn]] inline void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<Errors*>(info->err)->back, 1);
}

inline bool Decode(std::FILE* file, DecodedJpeg& image) {
  jpeg_decompress_struct info{};
  Errors errors{};
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = JumpBack;
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.components = info.output_components;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * image.components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = image.pixels.data() +
                   static_cast<size_t>(info.output_scanline) * image.width * image.components;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}
}  // namespace decoded_jpeg_detail

inline DecodedJpeg ReadJpeg(const std::string& path) {
  DecodedJpeg image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  if (!decoded_jpeg_detail::Decode(file, image)) image = DecodedJpeg{};
  std::fclose(file);
  return image;
}
