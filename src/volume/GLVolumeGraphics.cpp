#include "volume/GLVolumeGraphics.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/GLNesting.h"
#include "gui/GLTexture.h"
#include "gui/MessageBoxForm.h"
#include "platform/CurrentGLContext.h"
#include "volume/BlockFaces.h"
#include "volume/Shader.h"
#include "volume/SpanPixelTransfer.h"

namespace {

// Binds buffer to GL_ARRAY_BUFFER for its lifetime, then puts back the one bound before.
class ScopedArrayBuffer {
 public:
  explicit ScopedArrayBuffer(GLuint buffer) {
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previous_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
  }
  ~ScopedArrayBuffer() { glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(previous_)); }
  ScopedArrayBuffer(const ScopedArrayBuffer&) = delete;
  ScopedArrayBuffer& operator=(const ScopedArrayBuffer&) = delete;

 private:
  GLint previous_ = 0;
};

void CopyCorner(const std::vector<float>& corners, int32_t faces_before, float* out) {
  const size_t at = (static_cast<size_t>(faces_before) * 4 - 1) * 3;
  std::copy(corners.begin() + static_cast<std::ptrdiff_t>(at),
            corners.begin() + static_cast<std::ptrdiff_t>(at + 3), out);
}

}  // namespace

int32_t Max3DTextureSize() {
  if (!platform::IsGLContextCurrent()) return 0;
  GLint size = 0;
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
  return size;
}

bool GLVolumeGraphics::ShadersEnabled() { return ::ShadersEnabled(); }

int32_t GLVolumeGraphics::MaxTextureSize() { return ::MaxTextureSize(); }

bool GLVolumeGraphics::UploadVolumeImage(GLTexture& texture, const float* voxels, int32_t width,
                                         int32_t height, int32_t depth, uint32_t type,
                                         uint32_t format, int32_t internal_format,
                                         StoredSpan stored) {
  const int32_t limit = Max3DTextureSize();
  if (width > limit || height > limit || depth > limit) {
    const std::string size =
        IntToString(width) + " x " + IntToString(height) + " x " + IntToString(depth);
    Log("Maximum 3D Texture Dimension Exceeded (" + IntToString(limit) + "): " + size);
    ShowMessageBox("This scan (" + size +
                       " voxels) is larger than the graphics card's 3D texture limit of " +
                       IntToString(limit) + " and cannot be shown.",
                   "Scan Too Large");
    return false;
  }
  const SpanPixelTransfer spanned(stored.low, stored.high);
  return texture.UploadVolumeImage(voxels, width, height, depth, type, format, internal_format);
}

void GLVolumeGraphics::UploadTransferTable(GLTexture& texture,
                                           const std::vector<TransferEntry>& table) {
  if (table.empty()) return;
  if (!texture.Upload(table.data(), static_cast<int32_t>(table.size()), 1, GL_FLOAT, GL_RGBA,
                      GL_RGBA16, GL_CLAMP_TO_EDGE))
    LOG_FAILURE("GLVolumeGraphics::UploadTransferTable",
                "the transfer texture of " + IntToString(static_cast<int32_t>(table.size())) +
                    " entries was not made");
}

void GLVolumeGraphics::RecordBlockList(BlockListRecord& record, const BlockListFaces& faces) {
  if (!platform::IsGLContextCurrent()) return;
  // A vertex buffer, not a display list: compiling a volume's some hundred thousand faces into a
  // list cost Mesa a tenth of a second or more; the buffer takes them in one copy.
  if (record.buffer == 0) glGenBuffers(1, &record.buffer);
  if (record.buffer == 0) {
    LOG_FAILURE("GLVolumeGraphics::RecordBlockList", "no vertex buffer name was given");
    return;
  }
  {
    const ScopedArrayBuffer bound(record.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(faces.corners.size() * sizeof(float)),
                 faces.corners.empty() ? nullptr : faces.corners.data(), GL_STATIC_DRAW);
  }
  record.face_count = faces.face_count;
  record.outer_face_count = faces.outer_face_count;
  if (faces.face_count > 0) CopyCorner(faces.corners, faces.face_count, record.last_corner);
  if (faces.outer_face_count > 0)
    CopyCorner(faces.corners, faces.face_count + faces.outer_face_count, record.last_outer_corner);
}

void GLVolumeGraphics::ReleaseBlockList(BlockListRecord& record) {
  if (record.buffer != 0 && platform::IsGLContextCurrent()) glDeleteBuffers(1, &record.buffer);
  record = BlockListRecord();
}

void DrawBlockList(const BlockListRecord& record, bool outer_faces) {
  const int32_t count = outer_faces ? record.outer_face_count : record.face_count;
  if (record.buffer == 0 || count == 0) return;
  const ScopedArrayBuffer bound(record.buffer);
  GL::ScopedClientAttrib arrays(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glColorPointer(3, GL_FLOAT, 0, nullptr);
  glDrawArrays(GL_QUADS, outer_faces ? 4 * record.face_count : 0, 4 * count);
  // The colour array leaves the current colour undefined: it is set to the last corner's, where
  // drawing one vertex at a time leaves it.
  glColor3fv(outer_faces ? record.last_outer_corner : record.last_corner);
}

GLVolumeGraphics& TheGLVolumeGraphics() {
  static GLVolumeGraphics graphics;
  return graphics;
}
