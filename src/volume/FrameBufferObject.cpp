/*
 * Builds, selects and releases off-screen render targets whose colour textures each have a
 * depth-and-stencil partner of the same index. A caller asks Ensure for a named target, which goes
 * through Create when nothing fits, then binds the framebuffer itself and picks a pair with
 * SelectAttachment before drawing. Release can be reached from Ensure and from the record's
 * destructor, so it leaves the record in a state where a second call does nothing. DrawScreenQuad
 * draws with whatever texture and projection the caller has set up.
 */
#include "volume/FrameBufferObject.h"

#include <GL/glew.h>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/GLNesting.h"
#include "platform/CurrentGLContext.h"
#include "volume/GraphicsErrorReport.h"

namespace {

// Both are needed: one brings the float depth format, the other the packing of depth and stencil
// into a single texture, which Create attaches at both points.
bool DepthFloatOffered() { return GLEW_ARB_depth_buffer_float && GLEW_EXT_packed_depth_stencil; }

void SetUpTexture(uint32_t texture, GLint internal_format, GLenum format, GLenum type,
                  int32_t width, int32_t height) {
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter expects mipmaps; with only level 0 made here, the texture would
  // be incomplete without this line.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamping keeps linear filtering at the border from blending in texels of the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The null pointer allocates storage without filling it, so the contents are undefined until a
  // pass clears or draws them.
  glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, type, nullptr);
}

const char* StatusText(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
      return "CheckFramebufferStatus() ERROR:\n\tGL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT\n";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
      return "CheckFramebufferStatus() ERROR:\n\tGL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT\n";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
      return "CheckFramebufferStatus() ERROR:\n\tGL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER\n";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
      return "CheckFramebufferStatus() ERROR:\n\tGL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER\n";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
      return "CheckFramebufferStatus() ERROR:\n\tGL_FRAMEBUFFER_UNSUPPORTED\n";
    default: return "CheckFramebufferStatus() ERROR:\n\tUnknown ERROR\n";
  }
}

}  // namespace

FrameBufferObject::~FrameBufferObject() { FrameBufferObjectManager::Release(*this); }

void FrameBufferObjectManager::Create(FrameBufferObject& object, int32_t count, int32_t width,
                                      int32_t height) {
  // Restores the texture binding on every return path. The framebuffer binding is not part of the
  // attribute stack, hence the explicit unbinding at the end.
  GLAttribGuard attributes(GL_ALL_ATTRIB_BITS);
  object.complete = GLEW_EXT_framebuffer_object != 0;
  if (!object.complete) return;
  object.width = width;
  object.height = height;
  GLint max_attachments = 0, max_size = 0;
  glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &max_attachments);
  Log("Max Color Attachments: " + IntToString(max_attachments));
  if (max_attachments < count) return;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE_EXT, &max_size);
  Log("Max Renderbuffer Size: " + IntToString(max_size));
  if (width > max_size || height > max_size) return;

  object.colour_textures.assign(static_cast<std::size_t>(count), 0);
  object.depth_textures.assign(static_cast<std::size_t>(count), 0);
  glGenFramebuffersEXT(1, &object.framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, object.framebuffer);

  Log("Creating Render Texture");
  glGenTextures(count, object.colour_textures.data());
  for (int32_t i = 0; i < count; ++i) {
    SetUpTexture(object.colour_textures[i], GL_RGBA16F_ARB, GL_RGBA, GL_UNSIGNED_SHORT, width,
                 height);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i, GL_TEXTURE_2D,
                              object.colour_textures[i], 0);
    // CheckStatus stands first so that it runs, and reports, for each attachment even after an
    // earlier one failed.
    object.complete = CheckStatus() && object.complete;
  }

  Log("Creating Depth Buffers");
  object.depth_float = DepthFloatOffered();
  const GLint depth_format = object.depth_float ? GL_DEPTH32F_STENCIL8 : GL_DEPTH24_STENCIL8_EXT;
  const GLenum depth_type =
      object.depth_float ? GL_FLOAT_32_UNSIGNED_INT_24_8_REV : GL_UNSIGNED_INT_24_8_EXT;
  glGenTextures(count, object.depth_textures.data());
  for (int32_t i = 0; i < count; ++i) {
    SetUpTexture(object.depth_textures[i], depth_format, GL_DEPTH_STENCIL_EXT, depth_type, width,
                 height);
    // Each turn replaces the depth texture of the turn before. With a count of 2, texture 1 stays
    // attached while drawing still goes to colour attachment 0, so SelectAttachment must match the
    // pair before a pass.
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                              object.depth_textures[i], 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D,
                              object.depth_textures[i], 0);
    object.complete = CheckStatus() && object.complete;
  }
  if (!object.complete) Log("DANGER DANGER DANGER!");
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

bool FrameBufferObjectManager::CheckStatus() {
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return true;
  ReportGraphicsError("There was an error generating the proper framebuffer.",
                      "Framebuffer creation error.");
  Log(std::string(StatusText(status)) + IntToString(static_cast<int32_t>(status)));
  return false;
}

void FrameBufferObjectManager::SelectAttachment(int32_t index, const FrameBufferObject& object,
                                                uint32_t clear_mask, float clear_depth) {
  // at() throws for an index out of range, a negative one included, before any GL state has
  // changed.
  const uint32_t depth = object.depth_textures.at(static_cast<std::size_t>(index));
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depth, 0);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, depth, 0);
  glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT + index);
  // A zero mask keeps what the pair already holds, so a later pass can draw on top of it.
  if (clear_mask == 0) return;
  glClearDepth(clear_depth);
  glClear(clear_mask);
}

void FrameBufferObjectManager::Release(FrameBufferObject& object) {
  // Without a context (the program-wide list at exit) the objects went with the context.
  if (object.framebuffer == 0 || !platform::IsGLContextCurrent()) return;
  glDeleteFramebuffersEXT(1, &object.framebuffer);
  // Zero marks the record as released; the destructor's later call then returns at once.
  object.framebuffer = 0;
  glDeleteTextures(static_cast<GLsizei>(object.colour_textures.size()),
                   object.colour_textures.data());
  glDeleteTextures(static_cast<GLsizei>(object.depth_textures.size()),
                   object.depth_textures.data());
  object.colour_textures.clear();
  object.depth_textures.clear();
}

std::shared_ptr<FrameBufferObject> FrameBufferObjectManager::Find(const std::string& name) const {
  for (const auto& info : entries)
    if (info && info->name == name) return info->object;
  return nullptr;
}

std::shared_ptr<FrameBufferObject> FrameBufferObjectManager::Ensure(const std::string& name,
                                                                    int32_t count, int32_t width,
                                                                    int32_t height) {
  std::shared_ptr<FrameBufferObjectInfo> entry;
  for (const auto& info : entries)
    if (info && info->name == name) entry = info;
  if (!entry) {
    entry = std::make_shared<FrameBufferObjectInfo>();
    entry->name = name;
    entries.push_back(entry);
  }
  // The count matters as well as the size: a target of 2 pairs at 640 x 480 is returned as it is
  // for the same request, but made anew for 3 pairs or for 800 x 480. Callers should therefore ask
  // again rather than hold on to an old result, whose textures are gone after a remake.
  if (entry->object && entry->object->width == width && entry->object->height == height &&
      entry->object->colour_textures.size() == static_cast<std::size_t>(count))
    return entry->object;
  // Holders of the old one keep a released but valid record.
  if (entry->object) Release(*entry->object);
  entry->object = std::make_shared<FrameBufferObject>();
  Create(*entry->object, count, width, height);
  return entry->object;
}

FrameBufferObjectManager& TheFrameBufferObjects() {
  static FrameBufferObjectManager manager;
  return manager;
}

// The first row of a rendered texture is its bottom, while y = 0 is the top of the window here;
// giving the top corners v = 1 keeps the picture upright.
void DrawScreenQuad(int32_t width, int32_t height) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 1);
  glVertex2i(0, 0);
  glTexCoord2f(1, 1);
  glVertex2i(width, 0);
  glTexCoord2f(1, 0);
  glVertex2i(width, height);
  glTexCoord2f(0, 0);
  glVertex2i(0, height);
  glEnd();
}

GLAttribGuard::GLAttribGuard(uint32_t mask) : pushed_(true) { GL::PushAttrib(mask); }

// The flag lets an early Pop and the destructor share one pop; a second would take an outer
// caller's attributes off the stack.
void GLAttribGuard::Pop() {
  if (!pushed_) return;
  GL::PopAttrib();
  pushed_ = false;
}
