// gui/GLTexture.h
// The program's record of one OpenGL texture: pictures of the toolkit (program resources by id),
// pictures from image files, glyph textures of fonts, and textures filled from raw pixels (2D) or
// raw voxels (3D). Owned by value by the control or object that shows it; it deletes its texture
// when released or destroyed. Move-only.
//
// Thread: the thread that owns the OpenGL context. Every operation changes OpenGL state only while
// a context is current on the calling thread, so records made before the window exists (program-
// wide pictures) and headless tests are safe: without a context the loads still decode the picture
// and record its size, but make no texture (Id() stays 0) and answer false.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gui/ColorRGBA.h"
#include "gui/RgbaImage.h"

// GL_MAX_TEXTURE_SIZE, asked once with a context current and cached; 0 while never answered.
int32_t MaxTextureSize();
// The smallest power of two that is at least n; 1 for n of 1 or less.
int32_t NextPowerOfTwo(int32_t n);

class GLTexture {
 public:
  // Empty. With a context current it also sets the border colour of the bound 2D and 3D textures
  // to transparent black and the pack and unpack row alignment to 1 byte (tight rows).
  GLTexture();
  ~GLTexture();  // Release
  GLTexture(GLTexture&& other) noexcept;
  GLTexture& operator=(GLTexture&& other) noexcept;
  GLTexture(const GLTexture&) = delete;
  GLTexture& operator=(const GLTexture&) = delete;

  // Deletes the texture; id and image size become 0, flip off, name empty. Safe to repeat.
  void Release();

  // Decodes an image file / the program's RCDATA picture resource with that id into premultiplied
  // RGBA and uploads it, upright when drawn with flip off (LoadFile with keep_orientation leaves
  // the rows as stored). An existing texture name is reused. True when a texture was made; a file
  // or id that does not decode leaves the record as it was, without a log line.
  [[nodiscard]] bool LoadFile(const std::string& path, bool keep_orientation = false);
  [[nodiscard]] bool LoadResource(int resource_id);

  // A 2D texture from raw pixels (type, format and internal format are GL enums; wrap is the wrap
  // mode of s and t) with linear filtering. An upload of the size the texture already has replaces
  // its pixels in place and keeps its id; another size makes a new texture. Without non-power-of-two
  // support the pixels go into the corner of a zero-padded power-of-two texture. False when width or
  // height is 0, when pixels is null ("Missing Texture Argument"), when a side exceeds MaxTextureSize
  // ("Maximum Texture Dimension Exceeded (<max>): <w>, <h>"), or when OpenGL made another size.
  [[nodiscard]] bool Upload(const void* pixels, int32_t width, int32_t height, uint32_t type, uint32_t format,
                            int32_t internal_format, int32_t wrap);
  // A 3D texture from raw voxels, linear filtering, transparent border outside the volume.
  [[nodiscard]] bool UploadVolumeImage(const void* voxels, int32_t width, int32_t height, int32_t depth,
                                       uint32_t type, uint32_t format, int32_t internal_format);

  // Draws the texture on the quad (x, y)-(x + width, y + height), y downwards, in white with the
  // given alpha (0-255), showing only the valid image part of a padded texture.
  void Draw(double x, double y, double width, double height, uint8_t alpha) const;

  uint32_t Id() const { return id_; }
  int32_t TextureWidth() const { return texture_width_; }
  int32_t TextureHeight() const { return texture_height_; }
  int32_t ImageWidth() const { return image_width_; }
  int32_t ImageHeight() const { return image_height_; }
  int32_t Depth() const { return depth_; }  // 1: bound as GL_TEXTURE_2D; more: GL_TEXTURE_3D slices
  // Set: Draw shows the texture's first row at the top (raw uploads whose first row is the top).
  bool Flip() const { return flip_; }
  void SetFlip(bool flip) { flip_ = flip; }
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  // The colour (premultiplied) of every pixel of a loaded picture all of one colour; none for other
  // pictures and for raw uploads. Such a picture is sampled nearest: every filter gives that colour.
  const std::optional<ColorRGBA>& OneColour() const { return one_colour_; }

 private:
  [[nodiscard]] bool LoadImage(const RgbaImage& image);
  void DeleteTexture();

  uint32_t id_ = 0;
  int32_t texture_width_ = 0;
  int32_t texture_height_ = 0;
  int32_t image_width_ = 0;
  int32_t image_height_ = 0;
  int32_t depth_ = 1;
  bool flip_ = false;
  std::string name_;
  std::optional<ColorRGBA> one_colour_;
};
