#include "tools/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// libjpeg's header needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "core/Log.h"
#include "core/ReplaceFile.h"

namespace {
constexpr int kFinestQuality = 100;

// The standard error manager, whose error exit jumps back into Compress instead of exiting.
struct JumpingErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JumpingErrorManager*>(info->err)->back, 1);
}

// The compression into memory that libjpeg allocates: *bytes (freed by the caller with free, also
// after a failure) and *size. Kept apart from SaveJpegFile so that no object with a destructor
// lives in the frame that longjmp leaves.
bool Compress(unsigned char** bytes, unsigned long* size, const uint8_t* pixels, int32_t width,
              int32_t height, int32_t components) {
  jpeg_compress_struct info{};
  JumpingErrorManager errors{};
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = JumpBack;
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, bytes, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = components >= 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, kFinestQuality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t row_bytes = static_cast<size_t>(width) * static_cast<size_t>(components);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + info.next_scanline * row_bytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}
}  // namespace

bool EncodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int32_t components, std::string& file) {
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  const bool compressed = Compress(&bytes, &size, pixels, width, height, components);
  file = compressed ? std::string(reinterpret_cast<const char*>(bytes), size) : "";
  std::free(bytes);
  return compressed;
}

bool SaveJpegFile(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                  int32_t components, std::string* problem) {
  std::string bytes;
  const bool compressed = EncodeJpeg(pixels, width, height, components, bytes);
  // The file is written only once the whole picture is at hand, and replaced whole.
  const std::string reason = compressed ? ReplaceFileContents(path, bytes) : kNotCompressed;
  if (problem != nullptr) *problem = reason;
  if (compressed && !reason.empty()) Log("Unable to open/save file!");
  return reason.empty();
}
