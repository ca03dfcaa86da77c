// support/VolumeGraphicsFixture.h
// The GL fixture with the volumes' GL side installed for each test and removed after it, and the
// drawing of one picture into a framebuffer target for tests that read back what a volume drew.
// Header only; for test programs that link the volumes. GL thread.
#pragma once

#include <GL/glew.h>

#include <functional>

#include "gui/GLNesting.h"
#include "support/GLTestFixture.h"
#include "volume/FrameBufferObject.h"
#include "volume/GLVolumeGraphics.h"

class VolumeGraphicsFixture : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    InstallVolumeGraphics(&TheGLVolumeGraphics());
  }
  void TearDown() override {
    InstallVolumeGraphics(nullptr);
    GLTestFixture::TearDown();
  }
};

// Draws with `draw` into the square target of `size` pixels, whose pixel grid it takes as
// coordinates (origin top left), blending off; `read` reads the target while it is still bound.
// Every attribute and matrix changed is restored.
inline void DrawIntoTarget(const FrameBufferObject& target, int size,
                           const std::function<void()>& draw, const std::function<void()>& read) {
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target.framebuffer);
  FrameBufferObjectManager::SelectAttachment(0, target, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                                             1.0f);
  glViewport(0, 0, size, size);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, size, size, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  GL::PushMatrix();
  glLoadIdentity();
  draw();
  GL::PopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  read();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  GL::PopAttrib();
}
