#include "atlasviews/PassLayer.h"

#include <GL/glew.h>

#include "gui/GLNesting.h"

// A new target holds no picture.
bool PassLayer::Prepare(const WindowBox& box) {
  if (target_.HasSize(box.width, box.height)) return true;
  drawn_ = false;
  return target_.Make(box.width, box.height);
}

// The layer's pixel (0, 0) is the box's lower left: the viewport moves by the box's corner, so the
// pass (and what it reads of the viewport and the scissor box) lands where it would in the window.
// The layer starts transparent and keeps the pass premultiplied: colour blended as the pass asks,
// alpha adding up as coverage.
void PassLayer::DrawPass(const WindowBox& box, const WindowBox& part,
                         const std::function<void()>& pass) {
  GLint previous_framebuffer = 0, viewport[4] = {};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous_framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GL::PushAttrib(GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT |
                 GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_.Framebuffer());
  glViewport(viewport[0] - box.left, viewport[1] - box.bottom, viewport[2], viewport[3]);
  glEnable(GL_SCISSOR_TEST);
  glScissor(part.left - box.left, part.bottom - box.bottom, part.width, part.height);
  glClearColor(0, 0, 0, 0);
  glClearDepth(1);
  glClearStencil(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(~0u);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  pass();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous_framebuffer));
  GL::PopAttrib();
  ++passes_;
}

// The layer's texels onto the part's pixels one to one, without the caller's program, matrices or
// tests.
void PassLayer::LayOver(const WindowBox& box, const WindowBox& part) const {
  GLint program = 0, viewport[4] = {};
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_VIEWPORT, viewport);
  GL::PushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
  glUseProgram(0);
  glMatrixMode(GL_PROJECTION);
  GL::PushMatrix();
  glLoadIdentity();
  glOrtho(viewport[0], viewport[0] + viewport[2], viewport[1], viewport[1] + viewport[3], -1, 1);
  glMatrixMode(GL_MODELVIEW);
  GL::PushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, target_.ColourTexture());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const double x0 = part.left, y0 = part.bottom, x1 = part.left + part.width,
               y1 = part.bottom + part.height;
  const double s0 = (x0 - box.left) / box.width, t0 = (y0 - box.bottom) / box.height,
               s1 = (x1 - box.left) / box.width, t1 = (y1 - box.bottom) / box.height;
  glBegin(GL_QUADS);
  glTexCoord2d(s0, t0);
  glVertex2d(x0, y0);
  glTexCoord2d(s1, t0);
  glVertex2d(x1, y0);
  glTexCoord2d(s1, t1);
  glVertex2d(x1, y1);
  glTexCoord2d(s0, t1);
  glVertex2d(x0, y1);
  glEnd();
  GL::PopMatrix();
  glMatrixMode(GL_PROJECTION);
  GL::PopMatrix();
  glMatrixMode(GL_MODELVIEW);
  GL::PopAttrib();
  glUseProgram(static_cast<GLuint>(program));
}

namespace {

// The window part the caller draws into: the viewport, within the scissor box while it is on.
WindowBox DrawnBox() {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const WindowBox box{viewport[0], viewport[1], viewport[2], viewport[3]};
  if (glIsEnabled(GL_SCISSOR_TEST) != GL_TRUE) return box;
  GLint scissor[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, scissor);
  return box.Within({scissor[0], scissor[1], scissor[2], scissor[3]});
}

// The part of the box any structure of `looks` can touch.
WindowBox LooksPart(const std::vector<StateLook>& looks, const StateArea& area_of,
                    const WindowBox& box) {
  WindowBox part;
  for (const StateLook& look : looks) {
    WindowBox touched;
    if (look.state != nullptr && area_of(*look.state, touched)) part = part.Joined(touched);
  }
  return part.Within(box);
}

}  // namespace

void PassLayer::Draw(const ViewPictureKey& key, const std::vector<StateLook>& looks,
                     const StateArea& area_of, const std::function<void()>& pass) {
  const WindowBox box = DrawnBox();
  if (box.width <= 0 || box.height <= 0 || !Prepare(box)) {
    pass();
    return;
  }
  // The key holds each state in drawing order, so equal keys line the looks up state by state.
  if (!drawn_ || key != key_ || !(box == box_) || looks.size() != looks_.size()) {
    DrawPass(box, box, pass);
    // Where the structures lie follows from the key (the matrices and the models) and the box.
    touched_ = LooksPart(looks, area_of, box);
  } else if (looks != looks_) {
    const WindowBox part = ChangedLooksPart(looks, looks_, area_of, box);
    if (part.width > 0 && part.height > 0) DrawPass(box, part, pass);
  }
  key_ = key;
  looks_ = looks;
  box_ = box;
  drawn_ = true;
  if (!touched_.Empty()) LayOver(box, touched_);
}
