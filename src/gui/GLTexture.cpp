// gui/GLTexture.cpp
#include "gui/GLTexture.h"

#include <GL/glew.h>

#include <cstring>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/GLNesting.h"
#include "gui/ToolkitContext.h"
#include "platform/CurrentGLContext.h"

namespace {

bool NonPowerOfTwoSupported() { return GLEW_ARB_texture_non_power_of_two != 0; }
bool DirectStateAccess() { return GLEW_EXT_direct_state_access != 0; }

// Compares each later pixel with the first and stops at the first difference. A picture of a
// single pixel counts as one colour; fewer than four bytes give none.
std::optional<ColorRGBA> OneColourOf(const RgbaImage& image) {
  const std::vector<uint8_t>& p = image.pixels;
  if (p.size() < 4) return std::nullopt;
  for (std::size_t i = 4; i + 4 <= p.size(); i += 4)
    if (std::memcmp(&p[i], &p[0], 4) != 0) return std::nullopt;
  return ColorRGBA{p[0], p[1], p[2], p[3]};
}

// Values per pixel. Upload multiplies this by BytesOf to find the row strides of its padded copy;
// formats not listed count as four.
int32_t ComponentsOf(uint32_t format) {
  switch (format) {
    case GL_RED:
    case GL_GREEN:
    case GL_BLUE:
    case GL_ALPHA:
    case GL_LUMINANCE:
      return 1;
    case GL_LUMINANCE_ALPHA:
      return 2;
    case GL_RGB:
      return 3;
    default:
      return 4;
  }
}

int32_t BytesOf(uint32_t type) {
  switch (type) {
    case GL_UNSIGNED_BYTE:
    case GL_BYTE:
      return 1;
    case GL_UNSIGNED_SHORT:
    case GL_SHORT:
    case GL_HALF_FLOAT:
      return 2;
    case GL_DOUBLE:
      return 8;
    default:
      return 4;
  }
}

// n & (n - 1) clears the lowest set bit, which leaves 0 only when there was just one: 64 & 63 is
// 0, but 96 & 95 is 64. The n > 0 test keeps 0 out, which would pass the bit test.
bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// Level-0 size of an existing 2D texture; binds it unless direct state access is offered (callers
// hold the texture attribute pushed, which restores the binding).
void ReadLevelSize2D(uint32_t id, int32_t& width, int32_t& height) {
  // Zero is a size that Upload refuses, so a query that writes nothing cannot look like a match
  // with the new pixels.
  GLint w = 0, h = 0;
  if (DirectStateAccess()) {
    glGetTextureLevelParameterivEXT(id, GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTextureLevelParameterivEXT(id, GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  } else {
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  }
  width = w;
  height = h;
}

}  // namespace

int32_t MaxTextureSize() {
  // A reference, so the answer is stored in the toolkit context itself. Zero means not asked yet,
  // and the question is put again on later calls until a context is current.
  int32_t& max_size = Toolkit().MaxTextureSize;
  if (max_size == 0 && platform::IsGLContextCurrent()) {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    max_size = size;
  }
  return max_size;
}

int32_t NextPowerOfTwo(int32_t n) {
  // Doubles from 1 until n is reached: 100 gives 128, 64 stays 64. The bound of 1 << 30 is the
  // largest power of two an int32_t holds, so the shift cannot overflow.
  int32_t power = 1;
  while (power < n && power < (1 << 30)) power <<= 1;
  return power;
}

GLTexture::GLTexture() {
  if (!platform::IsGLContextCurrent()) return;
  const GLfloat transparent[4] = {0, 0, 0, 0};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, transparent);
  glTexParameterfv(GL_TEXTURE_3D, GL_TEXTURE_BORDER_COLOR, transparent);
  // The default alignment of 4 would round rows up: three RGB pixels take 9 bytes, but OpenGL
  // would step 12 to the next row. This is state of the context, not of one texture, and the
  // uploads below count on it for their tightly packed rows.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

GLTexture::~GLTexture() { Release(); }

// Taking the id and leaving 0 behind passes on ownership: the destructor of the moved-from record
// then has no texture to delete.
GLTexture::GLTexture(GLTexture&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      texture_width_(other.texture_width_),
      texture_height_(other.texture_height_),
      image_width_(other.image_width_),
      image_height_(other.image_height_),
      depth_(other.depth_),
      flip_(other.flip_),
      name_(std::move(other.name_)),
      one_colour_(other.one_colour_) {}

GLTexture& GLTexture::operator=(GLTexture&& other) noexcept {
  if (this != &other) {
    // The texture held so far must go before its id is overwritten, or nothing could delete it any
    // more. The self-assignment test above matters for the same reason: releasing first would
    // destroy the very texture being moved.
    Release();
    id_ = std::exchange(other.id_, 0);
    texture_width_ = other.texture_width_;
    texture_height_ = other.texture_height_;
    image_width_ = other.image_width_;
    image_height_ = other.image_height_;
    depth_ = other.depth_;
    flip_ = other.flip_;
    name_ = std::move(other.name_);
    one_colour_ = other.one_colour_;
  }
  return *this;
}

void GLTexture::DeleteTexture() {
  // Without a current context the texture went with its context; only the name is forgotten.
  if (id_ != 0 && platform::IsGLContextCurrent()) {
    const GLuint name = id_;
    glDeleteTextures(1, &name);
  }
  id_ = 0;
}

void GLTexture::Release() {
  DeleteTexture();
  image_width_ = 0;
  image_height_ = 0;
  flip_ = false;
  name_.clear();
  one_colour_.reset();
}

bool GLTexture::LoadFile(const std::string& path, bool keep_orientation) {
  // Draw with flip off puts t = 0, the first row uploaded, at the bottom. A picture therefore has
  // to arrive bottom row first to stand upright, unless the caller asks for the stored order.
  return LoadImage(RgbaImage::DecodeFile(path, !keep_orientation));
}

bool GLTexture::LoadResource(int resource_id) { return LoadImage(RgbaImage::DecodeResource(resource_id, true)); }

// Works in two stages: the sizes and the single colour are recorded from the decoded pixels, then
// the texture is made if a context is current. A false answer can therefore still leave a usable
// size behind.
bool GLTexture::LoadImage(const RgbaImage& image) {
  if (image.Empty()) return false;
  if (depth_ != 1) DeleteTexture();  // a volume's name cannot be reused for a picture
  // The size is known from the picture alone, so layout works before (or without) a window.
  image_width_ = texture_width_ = image.width;
  image_height_ = texture_height_ = image.height;
  depth_ = 1;
  one_colour_ = OneColourOf(image);
  if (!platform::IsGLContextCurrent()) return false;

  // Saves the caller's texture binding; the matching PopAttrib brings it back, so loading a
  // picture in the middle of drawing does not disturb what is bound.
  GL::PushAttrib(GL_TEXTURE_BIT);
  if (id_ == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    id_ = name;
  }
  glBindTexture(GL_TEXTURE_2D, id_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  // glTexImage2D returns no result, so success is judged by reading the level's size back. Any
  // difference from the picture is treated as a failed upload below.
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  // Every filter gives a picture of one colour that colour, and nearest is the cheapest.
  const GLint filter = one_colour_ ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Clamping keeps linear filtering at the border from blending in texels of the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  GL::PopAttrib();
  if (width != image.width || height != image.height) {
    DeleteTexture();
    image_width_ = image_height_ = 0;
    one_colour_.reset();
    return false;
  }
  return true;
}

bool GLTexture::Upload(const void* pixels, int32_t width, int32_t height, uint32_t type, uint32_t format,
                       int32_t internal_format, int32_t wrap) {
  // The order of the checks decides what is logged: an empty size fails silently even with null
  // pixels, and only a non-zero size with null pixels gives the message.
  if (width == 0 || height == 0) return false;
  if (pixels == nullptr) {
    Log("Missing Texture Argument");
    return false;
  }
  if (width < 0 || height < 0 || !platform::IsGLContextCurrent()) return false;
  // A context is known to be current here, so the limit is a real answer from the driver and not
  // the 0 of a question never asked.
  const int32_t max_size = MaxTextureSize();
  if (width > max_size || height > max_size) {
    Log("Maximum Texture Dimension Exceeded (" + IntToString(max_size) + "): " + IntToString(width) + ", " +
        IntToString(height));
    return false;
  }

  // Has to be read before depth_ is overwritten on the next line. A fresh record also has depth 1,
  // which is why the id is tested as well before the old size is asked for.
  const bool was_2d = depth_ == 1;  // a volume texture is never updated as a picture
  depth_ = 1;
  one_colour_.reset();  // raw pixels are not examined
  GL::PushAttrib(GL_TEXTURE_BIT);
  if (id_ != 0 && was_2d) {
    int32_t old_width = 0, old_height = 0;
    // The size comes from OpenGL, not from the record, since the in-place update is only valid
    // within the level that really exists.
    ReadLevelSize2D(id_, old_width, old_height);
    if (old_width == width && old_height == height) {
      // Same size: the pixels replace the image in place; name, sizes and parameters stay.
      if (DirectStateAccess()) {
        // Direct state access names the texture in the call, so this path changes no binding.
        glTextureSubImage2DEXT(id_, GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
      } else {
        glBindTexture(GL_TEXTURE_2D, id_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
      }
      GL::PopAttrib();
      return true;
    }
  }

  // The new name is made before the old texture goes, so that it is never the old name again.
  GLuint name = 0;
  glGenTextures(1, &name);
  DeleteTexture();
  id_ = name;
  glBindTexture(GL_TEXTURE_2D, id_);
  // Only level 0 is ever supplied. The default minifying filter expects mipmaps, and with it the
  // texture would be incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

  bool made = true;
  // Without the extension both sides must be powers of two, so one odd side is enough to pad both:
  // 100 x 64 goes into 128 x 64.
  if (!NonPowerOfTwoSupported() && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))) {
    const int32_t padded_width = NextPowerOfTwo(width);
    const int32_t padded_height = NextPowerOfTwo(height);
    const std::size_t pixel_bytes = static_cast<std::size_t>(ComponentsOf(format) * BytesOf(type));
    std::vector<uint8_t> padded(static_cast<std::size_t>(padded_width) * padded_height * pixel_bytes, 0);
    const auto* source = static_cast<const uint8_t*>(pixels);
    // Rows are copied one by one because the strides differ. For 100 x 50 RGB bytes padded to 128
    // x 64, row 1 is read at byte 300 and written at byte 384; the rest of each row and the rows
    // below stay zero.
    for (int32_t row = 0; row < height; ++row)
      std::memcpy(padded.data() + row * padded_width * pixel_bytes, source + row * width * pixel_bytes,
                  width * pixel_bytes);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, padded_width, padded_height, 0, format, type, padded.data());
    texture_width_ = padded_width;
    texture_height_ = padded_height;
    // The image size stays apart from the texture size, so that Draw can leave the padding out.
    image_width_ = width;
    image_height_ = height;
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, type, pixels);
    GLint made_width = 0, made_height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &made_width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &made_height);
    texture_width_ = made_width;
    texture_height_ = made_height;
    if (made_width == width && made_height == height) {
      image_width_ = width;
      image_height_ = height;
    } else {
      image_width_ = image_height_ = 0;
      glBindTexture(GL_TEXTURE_2D, 0);
      DeleteTexture();
      made = false;
    }
  }
  GL::PopAttrib();
  return made;
}

// Follows the same pattern as Upload, but specifies the whole volume afresh each time, even at an
// unchanged size. Null voxels are not refused: OpenGL then allocates the volume without filling
// it.
bool GLTexture::UploadVolumeImage(const void* voxels, int32_t width, int32_t height, int32_t depth, uint32_t type,
                                  uint32_t format, int32_t internal_format) {
  if (width == 0 || height == 0 || depth == 0) return false;
  if (width < 0 || height < 0 || depth < 0 || !platform::IsGLContextCurrent()) return false;
  const int32_t max_size = MaxTextureSize();
  if (width > max_size || height > max_size || depth > max_size) {
    Log("Maximum Texture Dimension Exceeded (" + IntToString(max_size) + "): " + IntToString(width) + ", " +
        IntToString(height) + ", " + IntToString(depth));
    return false;
  }
  if (glTexImage3D == nullptr) {  // GLEW was never initialised on this context
    LOG_FAILURE("GLTexture::UploadVolumeImage", "glTexImage3D is not available");
    return false;
  }
  one_colour_.reset();
  if (id_ == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    id_ = name;
  }
  GL::PushAttrib(GL_TEXTURE_BIT);
  glBindTexture(GL_TEXTURE_3D, id_);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_BORDER);
  glTexImage3D(GL_TEXTURE_3D, 0, internal_format, width, height, depth, 0, format, type, voxels);
  // All three sides are read back, and the volume counts as made only when each one matches.
  GLint made_width = 0, made_height = 0, made_depth = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_WIDTH, &made_width);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_HEIGHT, &made_height);
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &made_depth);
  GL::PopAttrib();

  if (made_width == width && made_height == height && made_depth == depth) {
    image_width_ = width;
    image_height_ = height;
    depth_ = depth;
    return true;
  }
  image_width_ = image_height_ = 0;
  depth_ = 0;
  DeleteTexture();
  return false;
}

void GLTexture::Draw(double x, double y, double width, double height, uint8_t alpha) const {
  // A record that never received a size has nothing to show, and the divisions below would be by
  // zero.
  if (texture_width_ == 0 || texture_height_ == 0) return;
  // The share of the texture that holds the image: 100 of 128 texels gives 0.78125, and an
  // unpadded texture gives 1.
  const double s1 = static_cast<double>(image_width_) / texture_width_;
  const double t1 = static_cast<double>(image_height_) / texture_height_;
  // t = 0 is the first row uploaded. Flip off puts that row at the bottom of the quad, flip on at
  // the top.
  const double t_top = flip_ ? 0.0 : t1;
  const double t_bottom = flip_ ? t1 : 0.0;
  const GLenum target = depth_ == 1 ? GL_TEXTURE_2D : GL_TEXTURE_3D;

  GL::PushMatrix();
  // Covers the colour, the binding and the enable flag changed below. The two pops at the end undo
  // the pushes in reverse order.
  GL::PushAttrib(GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_ENABLE_BIT);
  glTranslated(x, y, 0);
  glColor4ub(255, 255, 255, alpha);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(target, id_);
  // The corners run top left, bottom left, bottom right, top right; the fan makes two triangles of
  // them that share the first corner.
  glBegin(GL_TRIANGLE_FAN);
  glTexCoord2d(0, t_top);
  glVertex2d(0, 0);
  glTexCoord2d(0, t_bottom);
  glVertex2d(0, height);
  glTexCoord2d(s1, t_bottom);
  glVertex2d(width, height);
  glTexCoord2d(s1, t_top);
  glVertex2d(width, 0);
  glEnd();
  GL::PopAttrib();
  GL::PopMatrix();
}
