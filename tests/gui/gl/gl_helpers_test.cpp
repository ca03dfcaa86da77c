// The OpenGL nesting helpers, the display list's watch and the textured quad, against a live
// context: enable counters switch a capability once, the scope guards unwind the GL stacks on an
// exception, a display list re-records exactly when a watched value moved, and the quad puts each
// texture corner on the corner it is given.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "gui/GLDisplayList.h"
#include "gui/GLNesting.h"
#include "gui/TexturedQuad.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"

namespace {

class GLHelpers : public GLTestFixture {};

GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

TEST_F(GLHelpers, EnableCountersSwitchTheCapabilityAtTheOutermostCallOnly) {
  const struct {
    const char* name;
    GLenum capability;
    std::function<void()> enable, disable;
    std::function<int()> count;
  } cases[] = {
      {"2D texturing", GL_TEXTURE_2D, GL::EnableTexture2D, GL::DisableTexture2D,
       [] { return Toolkit().Nesting.Texture; }},
      {"depth test", GL_DEPTH_TEST, GL::EnableDepthTest, GL::DisableDepthTest,
       [] { return Toolkit().Nesting.DepthTest; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RenderFrame([&] {
      c.enable();
      c.enable();
      EXPECT_EQ(c.count(), 2);
      c.disable();
      EXPECT_TRUE(glIsEnabled(c.capability)) << "the outer caller still needs it";
      c.disable();
      EXPECT_FALSE(glIsEnabled(c.capability));
      // Switched on by someone else: an unpaired disable leaves the count at -1 and the next
      // enable then switches nothing (callers keep the two paired).
      c.disable();
      EXPECT_EQ(c.count(), -1);
      c.enable();
      EXPECT_FALSE(glIsEnabled(c.capability));
      EXPECT_EQ(c.count(), 0);
    });
  }
}

TEST_F(GLHelpers, ClientAttributePushesAreCountedAndRestoreTheArrays) {
  RenderFrame([&] {
    const GLint depth = Integer(GL_CLIENT_ATTRIB_STACK_DEPTH);
    GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    EXPECT_EQ(Toolkit().Nesting.ClientAttrib, 1);
    EXPECT_EQ(Integer(GL_CLIENT_ATTRIB_STACK_DEPTH), depth + 1);
    GL::PopClientAttrib();
    EXPECT_EQ(Toolkit().Nesting.ClientAttrib, 0);
    EXPECT_EQ(Integer(GL_CLIENT_ATTRIB_STACK_DEPTH), depth);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  });
}

// A throw between a push and its pop must not leave the GL stacks, the capabilities or the
// counters off balance: the guards pop in reverse order as the scope unwinds.
TEST_F(GLHelpers, ScopeGuardsUnwindEveryStackOnAnException) {
  RenderFrame([&] {
    const GLint matrices = Integer(GL_MODELVIEW_STACK_DEPTH);
    const GLint attributes = Integer(GL_ATTRIB_STACK_DEPTH);
    const GLint client = Integer(GL_CLIENT_ATTRIB_STACK_DEPTH);
    try {
      GL::ScopedMatrix matrix;
      GL::ScopedAttrib attributes_pushed(GL_COLOR_BUFFER_BIT);
      GL::ScopedClientAttrib arrays(GL_CLIENT_VERTEX_ARRAY_BIT);
      GL::ScopedDepthTest depth;
      GL::ScopedTexture2D texture;
      glTranslated(5, 6, 0);
      glDisable(GL_BLEND);
      glEnableClientState(GL_VERTEX_ARRAY);
      EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
      throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Integer(GL_MODELVIEW_STACK_DEPTH), matrices);
    EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), attributes);
    EXPECT_EQ(Integer(GL_CLIENT_ATTRIB_STACK_DEPTH), client);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    double modelview[16] = {};
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    EXPECT_EQ(modelview[12], 0);
  });  // the fixture checks every counter is back at 0
}

TEST_F(GLHelpers, ADisplayListRecordsAgainExactlyWhenAWatchedValueMoved) {
  RenderFrame([&] {
    int32_t width = 10, height = 20;
    GLDisplayList list;
    EXPECT_TRUE(list.Changed()) << "never recorded";
    list.Watch(&width);
    list.Watch(&height);
    list.Watch(&width);   // already watched: ignored
    list.Watch(nullptr);  // ignored
    list.Compile([] { glColor3ub(1, 2, 3); });
    ASSERT_NE(list.Id(), 0u);
    EXPECT_FALSE(list.Changed());
    width = 11;
    height = 21;
    EXPECT_TRUE(list.Changed()) << "both moved: one answer";
    EXPECT_FALSE(list.Changed()) << "both copies took the new values";
    height = 22;
    EXPECT_TRUE(list.Changed());
    list.Clear();
    EXPECT_EQ(list.Id(), 0u);
    EXPECT_TRUE(list.Changed());
    width = 99;
    list.Compile([] {});
    EXPECT_FALSE(list.Changed()) << "Clear forgot the watched values";
  });
}

// A 2 x 2 texture, one colour per texel; the quad spans x 40..120, y 60..160 (y down). (s0, t0)
// lands at (x0, y1), the lower left, and (s1, t1) at (x1, y0), the upper right.
TEST_F(GLHelpers, TheTexturedQuadPutsEachTextureCornerOnItsVertex) {
  const uint8_t texels[] = {255, 0, 0,   255, 0,   255, 0,   255,   // t 0: s 0 red, s 1 green
                            0,   0, 255, 255, 255, 255, 255, 255};  // t 1: s 0 blue, s 1 white
  const struct {
    const char* name;
    std::function<void()> draw;
  } cases[] = {
      {"double", [] { DrawTexturedQuad(0, 1, 0, 1, 40, 120, 60, 160); }},
      {"int", [] { DrawTexturedQuadInt(0, 1, 0, 1, 40, 120, 60, 160); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GLuint texture = 0;
    RenderFrame([&] {
      glGenTextures(1, &texture);
      glBindTexture(GL_TEXTURE_2D, texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
      GL::ScopedTexture2D on;
      glColor4ub(255, 255, 255, 255);
      c.draw();
      glBindTexture(GL_TEXTURE_2D, 0);
    });
    glDeleteTextures(1, &texture);
    EXPECT_TRUE(PixelIs(45, 155, {255, 0, 0, 255})) << "(s0, t0) at (x0, y1)";
    EXPECT_TRUE(PixelIs(45, 65, {0, 0, 255, 255})) << "(s0, t1) at (x0, y0)";
    EXPECT_TRUE(PixelIs(115, 65, {255, 255, 255, 255})) << "(s1, t1) at (x1, y0)";
    EXPECT_TRUE(PixelIs(115, 155, {0, 255, 0, 255})) << "(s1, t0) at (x1, y1)";
  }
}

}  // namespace
