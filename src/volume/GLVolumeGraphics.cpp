/*
 * Carries volume data to OpenGL and draws the block list from it. Voxels and the transfer table go
 * up through GLTexture, the voxels after a check against the 3D size limit. RecordBlockList copies
 * corners and indices into two buffers whose names live in the caller's BlockListRecord;
 * DrawBlockList draws from that record, and ReleaseBlockList deletes the buffers and empties it.
 * Buffer bindings are changed through ScopedBuffer, so the caller's own come back afterwards.
 */
#include "volume/GLVolumeGraphics.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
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

// Binds buffer to target (GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER) for its lifetime, then
// puts back the one bound before.
class ScopedBuffer {
 public:
  ScopedBuffer(GLenum target, GLuint buffer) : target_(target) {
    // The old binding has to be read before the new one replaces it, or the destructor would put
    // back the wrong buffer.
    glGetIntegerv(target == GL_ARRAY_BUFFER ? GL_ARRAY_BUFFER_BINDING
                                            : GL_ELEMENT_ARRAY_BUFFER_BINDING,
                  &previous_);
    glBindBuffer(target, buffer);
  }
  ~ScopedBuffer() { glBindBuffer(target_, static_cast<GLuint>(previous_)); }
  // A copy would restore the old binding a second time, at the end of its own scope.
  ScopedBuffer(const ScopedBuffer&) = delete;
  ScopedBuffer& operator=(const ScopedBuffer&) = delete;

 private:
  GLenum target_;
  GLint previous_ = 0;
};

template <typename T>
void FillBuffer(GLenum target, GLuint buffer, const std::vector<T>& data) {
  const ScopedBuffer bound(target, buffer);
  // glBufferData copies the data and replaces the buffer's former store, so the vector may go
  // afterwards and a recorded buffer can be filled again. An empty vector leaves a store of size
  // 0.
  glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)),
               data.empty() ? nullptr : data.data(), GL_STATIC_DRAW);
}

// The corner the faces up to faces_before end on.
void CopyLastCorner(const BlockListFaces& faces, int32_t faces_before, float* out) {
  // Four indices make a face: for faces_before = 2 the last is indices[7], and if that holds 5,
  // floats 15 to 17 are copied. faces_before must be at least 1, since 0 would wrap around to a
  // huge index.
  const size_t corner = faces.indices[static_cast<size_t>(faces_before) * 4 - 1];
  std::copy(faces.corners.begin() + static_cast<std::ptrdiff_t>(corner * 3),
            faces.corners.begin() + static_cast<std::ptrdiff_t>(corner * 3 + 3), out);
}

}  // namespace

int32_t Max3DTextureSize() {
  if (!platform::IsGLContextCurrent()) return 0;
  GLint size = 0;
  glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
  return size;
}

// The leading :: picks the free function; without it the method would call itself without end.
bool GLVolumeGraphics::ShadersEnabled() { return ::ShadersEnabled(); }

int32_t GLVolumeGraphics::MaxTextureSize() { return ::MaxTextureSize(); }

bool GLVolumeGraphics::UploadVolumeImage(GLTexture& texture, const float* voxels, int32_t width,
                                         int32_t height, int32_t depth, uint32_t type,
                                         uint32_t format, int32_t internal_format,
                                         StoredSpan stored) {
  const int32_t limit = Max3DTextureSize();
  // The limit is 0 without a current context, so a volume with any positive side is turned away
  // here as well.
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
  // A named object, so that it lives until the upload in the return statement is done; an unnamed
  // temporary would be gone before it.
  const SpanPixelTransfer spanned(stored.low, stored.high);
  return texture.UploadVolumeImage(voxels, width, height, depth, type, format, internal_format);
}

void GLVolumeGraphics::UploadTransferTable(GLTexture& texture,
                                           const std::vector<TransferEntry>& table) {
  if (table.empty()) return;
  // One row with a texel per entry, passed as RGBA floats. Clamping to the edge makes a lookup
  // past either end take the end entry instead of wrapping to the other side.
  if (!texture.Upload(table.data(), static_cast<int32_t>(table.size()), 1, GL_FLOAT, GL_RGBA,
                      GL_RGBA16, GL_CLAMP_TO_EDGE))
    LOG_FAILURE("GLVolumeGraphics::UploadTransferTable",
                "the transfer texture of " + IntToString(static_cast<int32_t>(table.size())) +
                    " entries was not made");
}

void GLVolumeGraphics::RecordBlockList(BlockListRecord& record, const BlockListFaces& faces) {
  if (!platform::IsGLContextCurrent()) return;
  // Buffers, not display lists: compiling a volume's some hundred thousand faces into a list cost
  // Mesa a tenth of a second or more; the buffers take them in one copy each.
  if (record.buffer == 0) glGenBuffers(1, &record.buffer);
  // Names already in the record are kept and their buffers refilled, so recording again makes no
  // new ones.
  if (record.index_buffer == 0) glGenBuffers(1, &record.index_buffer);
  if (record.buffer == 0 || record.index_buffer == 0) {
    LOG_FAILURE("GLVolumeGraphics::RecordBlockList", "no vertex buffer name was given");
    return;
  }
  FillBuffer(GL_ARRAY_BUFFER, record.buffer, faces.corners);
  FillBuffer(GL_ELEMENT_ARRAY_BUFFER, record.index_buffer, faces.indices);
  record.face_count = faces.face_count;
  record.outer_face_count = faces.outer_face_count;
  // With no faces there is no last corner to look up. The old one may stay in the record, because
  // DrawBlockList returns on a zero count before using it.
  if (faces.face_count > 0) CopyLastCorner(faces, faces.face_count, record.last_corner);
  if (faces.outer_face_count > 0)
    CopyLastCorner(faces, faces.face_count + faces.outer_face_count, record.last_outer_corner);
}

void GLVolumeGraphics::ReleaseBlockList(BlockListRecord& record) {
  if (platform::IsGLContextCurrent())
    for (const uint32_t buffer : {record.buffer, record.index_buffer})
      if (buffer != 0) glDeleteBuffers(1, &buffer);
  // Emptying the record makes a second release harmless and lets DrawBlockList return at once.
  record = BlockListRecord();
}

void DrawBlockList(const BlockListRecord& record, bool outer_faces) {
  const int32_t count = outer_faces ? record.outer_face_count : record.face_count;
  // Returning here also leaves the current colour as it was.
  if (record.buffer == 0 || record.index_buffer == 0 || count == 0) return;
  const ScopedBuffer corners(GL_ARRAY_BUFFER, record.buffer);
  const ScopedBuffer indices(GL_ELEMENT_ARRAY_BUFFER, record.index_buffer);
  GL::ScopedClientAttrib arrays(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // With a buffer bound, the null pointer means offset 0 within it. Position and colour read the
  // same three floats of each corner.
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glColorPointer(3, GL_FLOAT, 0, nullptr);
  // The outer faces' indices follow those of all faces. With face_count 10 they start at index 40,
  // which is byte 160 for 4-byte indices.
  const size_t first = outer_faces ? 4 * static_cast<size_t>(record.face_count) : 0;
  glDrawElements(GL_QUADS, 4 * count, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(first * sizeof(GLuint)));
  // The colour array leaves the current colour undefined: it is set to the last corner's, where
  // drawing one vertex at a time leaves it.
  glColor3fv(outer_faces ? record.last_outer_corner : record.last_corner);
}

GLVolumeGraphics& TheGLVolumeGraphics() {
  static GLVolumeGraphics graphics;
  return graphics;
}
