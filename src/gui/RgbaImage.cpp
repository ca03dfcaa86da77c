// gui/RgbaImage.cpp
#include "gui/RgbaImage.h"

#include <SOIL/SOIL.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>

#include "core/ProgramResources.h"

// Order matters: the rows are flipped and the colours premultiplied in the copy, and SOIL's buffer
// is freed last on every path that received one.
RgbaImage RgbaImage::Decode(const unsigned char* bytes, std::size_t size, bool flip_rows) {
  RgbaImage image;
  // SOIL takes the length as an int, so a size above INT_MAX is refused before the cast can narrow
  // it. An empty file read by DecodeFile ends here too.
  if (bytes == nullptr || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return image;
  int width = 0, height = 0, channels = 0;
  // SOIL_LOAD_RGBA forces four bytes per pixel whatever the source holds, which the row size below
  // relies on.
  unsigned char* decoded = SOIL_load_image_from_memory(bytes, static_cast<int>(size), &width, &height, &channels,
                                                       SOIL_LOAD_RGBA);
  if (decoded == nullptr) return image;
  if (width > 0 && height > 0) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    image.width = width;
    image.height = height;
    image.pixels.assign(decoded, decoded + row * height);
    if (flip_rows) {
      // Stopping at height / 2 keeps rows from being swapped back. With height 5, rows 0 and 1
      // change places with 4 and 3, and row 2 stays.
      for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(image.pixels.begin() + y * row, image.pixels.begin() + (y + 1) * row,
                         image.pixels.end() - (y + 1) * row);
    }
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      const unsigned alpha = image.pixels[i + 3];
      // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 / 255 = 100,
      // and alpha 255 leaves a colour unchanged.
      for (std::size_t c = 0; c < 3; ++c) image.pixels[i + c] = static_cast<uint8_t>((image.pixels[i + c] * alpha + 127) / 255);
    }
  }
  SOIL_free_image_data(decoded);
  return image;
}

RgbaImage RgbaImage::DecodeFile(const std::string& path, bool flip_rows) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return RgbaImage{};
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Decode(bytes.data(), bytes.size(), flip_rows);
}

RgbaImage RgbaImage::DecodeResource(int id, bool flip_rows) {
  const ProgramResource* resource = FindProgramResource("RCDATA", id);
  if (resource == nullptr) return RgbaImage{};
  return Decode(resource->data, resource->size, flip_rows);
}
