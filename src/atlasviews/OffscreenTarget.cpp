/*
 * Builds and frees the texture, renderbuffer and framebuffer that make up one off-screen picture.
 * The size is recorded only once the framebuffer is complete, so HasSize answers true for a
 * finished target alone. A user asks HasSize first and calls Make when the answer is false, since
 * Make discards the old pixels.
 */
#include "atlasviews/OffscreenTarget.h"

#include <GL/glew.h>

#include "platform/CurrentGLContext.h"

// The names belong to the context the view draws in; without one they went with it.
OffscreenTarget::~OffscreenTarget() {
  if (platform::IsGLContextCurrent()) DeleteNames();
}

void OffscreenTarget::DeleteNames() {
  // A name of 0 means not made, so this also cleans up a partly built target, and a second call
  // does nothing.
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_ != 0) glDeleteTextures(1, &colour_);
  if (depth_stencil_ != 0) glDeleteRenderbuffers(1, &depth_stencil_);
  framebuffer_ = colour_ = depth_stencil_ = 0;
  width_ = height_ = 0;
}

bool OffscreenTarget::HasSize(int32_t width, int32_t height) const {
  return framebuffer_ != 0 && width_ == width && height_ == height;
}

bool OffscreenTarget::Make(int32_t width, int32_t height) {
  // The old target goes first, so a failed Make leaves none rather than one of the former size.
  DeleteNames();
  GLint previous_texture = 0, previous_renderbuffer = 0, previous_framebuffer = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_texture);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous_renderbuffer);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_framebuffer);
  glGenTextures(1, &colour_);
  glBindTexture(GL_TEXTURE_2D, colour_);
  // The default minifying filter needs mipmaps; with level 0 alone the texture would be incomplete
  // and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_texture));
  glGenRenderbuffers(1, &depth_stencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_stencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous_renderbuffer));
  glGenFramebuffers(1, &framebuffer_);
  // Only the draw binding is changed, so the caller's read framebuffer needs no saving.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            depth_stencil_);
  const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer));
  if (!complete) {
    DeleteNames();
    return false;
  }
  width_ = width;
  height_ = height;
  return true;
}
