// The 3D view's framebuffer: complete on the driver, each attachment drawn into and read back on
// its own, and made again when the window size changes.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>

#include "gui/GLNesting.h"
#include "gui/log_tail.h"
#include "support/GLTestFixture.h"
#include "volume/FrameBufferObject.h"

namespace {

// Drives the framebuffer manager on a live GL context and checks three outcomes: a complete set of
// attachments, a refused request and an incomplete framebuffer. The first test goes through the
// named cache, clearing every attachment before reading any back, then asks for the same name at
// the same and at a new size. The other two call the static creation and status functions
// directly. The log is captured before each of these calls, since part of the outcome shows only
// there.
class FrameBufferObjectTest : public GLTestFixture {};

// The RGBA of colour attachment `index` at (x, y), 0..255.
std::array<int, 4> ReadAttachment(int index, int x, int y) {
  // The attachment enums are consecutive, so the index can be added. The read buffer is state of
  // the bound framebuffer, so the caller must have bound the one to be read.
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT + index);
  float rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, rgba);
  // Adding 0.5 before the cast rounds to the nearest step: 0.999 * 255 = 254.7 gives 255, where
  // truncation would give 254.
  return {static_cast<int>(rgba[0] * 255 + 0.5f), static_cast<int>(rgba[1] * 255 + 0.5f),
          static_cast<int>(rgba[2] * 255 + 0.5f), static_cast<int>(rgba[3] * 255 + 0.5f)};
}

}  // namespace

TEST_F(FrameBufferObjectTest, TheSharedFramebufferIsCompleteAndKeepsItsAttachmentsApart) {
  LogTail log;
  FrameBufferObjectManager manager;
  auto fbo = manager.Ensure("FBO_3D", 4, 64, 32);
  ASSERT_NE(fbo, nullptr);
  EXPECT_TRUE(fbo->complete) << log.Text();
  EXPECT_EQ(fbo->depth_float, GLEW_ARB_depth_buffer_float && GLEW_EXT_packed_depth_stencil)
      << "32-bit float depth where the driver offers it";
  EXPECT_EQ(fbo->colour_textures.size(), 4u);
  EXPECT_TRUE(log.Contains("Max Color Attachments: "));
  EXPECT_TRUE(log.Contains("Creating Depth Buffers"));
  EXPECT_FALSE(log.Contains("DANGER"));

  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo->framebuffer);
  glViewport(0, 0, 64, 32);
  const float colours[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
  // Clearing all four before the first read exposes shared storage: if every clear landed in
  // attachment 0, it would read yellow, the last colour, instead of red.
  for (int i = 0; i < 4; ++i) {
    FrameBufferObjectManager::SelectAttachment(i, *fbo, 0, 1.0f);
    glClearColor(colours[i][0], colours[i][1], colours[i][2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  for (int i = 0; i < 4; ++i) {
    const auto pixel = ReadAttachment(i, 10, 10);
    // An exact comparison works because each component is 0 or 1, giving 0 or 255.
    EXPECT_EQ(pixel[0], colours[i][0] * 255) << "attachment " << i;
    EXPECT_EQ(pixel[1], colours[i][1] * 255) << "attachment " << i;
    EXPECT_EQ(pixel[2], colours[i][2] * 255) << "attachment " << i;
  }
  // The attribute stack does not hold the framebuffer binding, so it is reset by hand. This comes
  // before the pop, which restores draw and read buffers onto whichever framebuffer is bound.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  GL::PopAttrib();

  EXPECT_EQ(manager.Ensure("FBO_3D", 4, 64, 32), fbo) << "same size: kept";
  auto resized = manager.Ensure("FBO_3D", 4, 80, 40);
  EXPECT_NE(resized, fbo) << "a new window size makes it again";
  EXPECT_EQ(resized->width, 80);
  EXPECT_EQ(resized->height, 40);
  EXPECT_TRUE(resized->complete);
  // The test's own pointer keeps the replaced object readable; its zeroed name shows the release
  // did not wait for the last holder.
  EXPECT_EQ(fbo->framebuffer, 0u) << "the old one is released";
  EXPECT_EQ(manager.Find("FBO_3D"), resized);
  EXPECT_EQ(manager.entries.size(), 1u);
}

// Asking for more attachments than the driver has: only the limit is logged, nothing is made.
TEST_F(FrameBufferObjectTest, TooManyAttachmentsMakeNothing) {
  GLint max_attachments = 0;
  glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &max_attachments);
  LogTail log;
  FrameBufferObject fbo;
  FrameBufferObjectManager::Create(fbo, max_attachments + 1, 16, 16);
  EXPECT_EQ(fbo.framebuffer, 0u);
  // The flag is true although nothing was made, so a caller must look at the framebuffer name as
  // well.
  EXPECT_TRUE(fbo.complete);
  EXPECT_FALSE(log.Contains("Max Renderbuffer Size: "));
}

// Binding a framebuffer without attachments is reported, not taken as complete.
TEST_F(FrameBufferObjectTest, AnIncompleteFramebufferIsReported) {
  LogTail log;
  GLuint empty = 0;
  glGenFramebuffersEXT(1, &empty);
  // A generated name becomes a framebuffer object only once bound, and the status check takes no
  // argument: it examines the current binding.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, empty);
  EXPECT_FALSE(FrameBufferObjectManager::CheckStatus());
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDeleteFramebuffersEXT(1, &empty);
  EXPECT_TRUE(log.Contains(
      "Framebuffer creation error.: There was an error generating the proper framebuffer."));
  EXPECT_TRUE(log.Contains("CheckFramebufferStatus() ERROR:")) << log.Text();
}
