#include "volume/GLVolumeGraphics.h"

#include <GL/glew.h>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/GLNesting.h"
#include "gui/GLTexture.h"
#include "gui/MessageBoxForm.h"
#include "platform/CurrentGLContext.h"
#include "volume/BlockFaces.h"
#include "volume/Shader.h"
#include "volume/SpanPixelTransfer.h"
#include "volume/VolumeBlockNode.h"

namespace {

// Records the faces as quads, every vertex coloured by its texture coordinate. The corners go in as
// one array: a list compiles from one array draw far faster than from a call per vertex, and
// a volume's full list holds some hundred thousand faces.
void RecordFaces(uint32_t list_id, const std::vector<BlockFace>& faces) {
  std::vector<float> corners;
  corners.reserve(faces.size() * 12);
  for (const BlockFace& face : faces)
    for (const auto& corner : face.corners) corners.insert(corners.end(), corner, corner + 3);
  glNewList(list_id, GL_COMPILE);
  if (!faces.empty()) {
    GLint bound_buffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    GL::ScopedClientAttrib arrays(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, corners.data());
    glColorPointer(3, GL_FLOAT, 0, corners.data());
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(faces.size() * 4));
    // The current colour after the list stays the last corner's, as a call per vertex left it.
    glColor3fv(faces.back().corners[3]);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(bound_buffer));
  }
  glEndList();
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

void GLVolumeGraphics::RecordBlockList(uint32_t& list_id, const VolumeBlockNode& root,
                                       int32_t budget) {
  if (!platform::IsGLContextCurrent()) return;
  if (list_id == 0) list_id = glGenLists(2);
  if (list_id == 0) {
    LOG_FAILURE("GLVolumeGraphics::RecordBlockList", "no display list name was given");
    return;
  }
  const std::vector<BlockFace> faces = FacesOfBlocks(root, budget);
  RecordFaces(list_id, faces);
  RecordFaces(list_id + 1, OuterFaces(faces));
}

void GLVolumeGraphics::ReleaseBlockList(uint32_t& list_id) {
  if (list_id != 0 && platform::IsGLContextCurrent()) glDeleteLists(list_id, 2);
  list_id = 0;
}

GLVolumeGraphics& TheGLVolumeGraphics() {
  static GLVolumeGraphics graphics;
  return graphics;
}
