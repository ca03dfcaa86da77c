/*
 * Gives GL tests a shared window and context and lets them check the pixels of what they draw. The
 * window is made once and kept for later suites, so each test's set-up makes the context current
 * and puts toolkit and GL state back to known values. RenderFrame runs the test's drawing and
 * copies the result into frame_, top row first; the pixel checks and SaveFrame read that copy, not
 * the screen. When a test fails after drawing, its last frame is saved as a PNG.
 */
#include "GLTestFixture.h"  // this folder: the library itself is built without tests/ on its path
#include "TestOutputFolder.h"

#include <GL/glew.h>
#include <SDL.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cstdlib>

#include "gui/GLNesting.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

// Each channel is compared by itself, limit included: with a tolerance of 2, 100 matches 102 but
// not 103. Alpha is ignored.
bool Matches(ColorRGBA a, ColorRGBA b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(ColorRGBA c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

void GLTestFixture::SetUpTestSuite() {
  // Runs for each suite; later ones reuse the window made by the first.
  if (g_window != nullptr) return;
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << "SDL video: " << SDL_GetError() << " (is DISPLAY set?)";
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both. The compatibility profile keeps the fixed-function calls used below, such as the matrix
  // stack and glShadeModel.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  g_window = SDL_CreateWindow("vexa GL test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  ASSERT_NE(g_window, nullptr) << "window: " << SDL_GetError();
  g_context = SDL_GL_CreateContext(g_window);
  ASSERT_NE(g_context, nullptr) << "GL context: " << SDL_GetError();
  glewExperimental = GL_TRUE;
  // GLEW looks up its functions through the current context, which SDL_GL_CreateContext has just
  // made current.
  const GLenum glew = glewInit();
  ASSERT_EQ(glew, static_cast<GLenum>(GLEW_OK)) << "GLEW: " << glewGetErrorString(glew);
}

void GLTestFixture::SetUp() {
  ASSERT_NE(g_window, nullptr) << "no GL window";
  SDL_GL_MakeCurrent(g_window, g_context);
  ResetToolkitForTests();
  WindowState& window = Toolkit().Window;
  window.Width = kWidth;
  window.Height = kHeight;
  window.Aspect = static_cast<float>(kWidth) / kHeight;
  window.GuiAlpha = 255;
  // The state the program's window starts with.
  glLineWidth(1.0f);
  glPointSize(1.0f);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glColor4ub(255, 255, 255, 255);  // the context is shared: an earlier test's colour must not tint
}

void GLTestFixture::TearDown() {
  // A test that failed before drawing has no frame to save.
  if (!HasFailure() || frame_.empty()) return;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = std::string(info->test_suite_name()) + "." + info->name() + ".png";
  if (SaveFrame(path)) {
    std::printf("Frame of the failed test saved as %s\n", path.c_str());
  } else {
    std::printf("Could not save the frame of the failed test as %s\n", path.c_str());
  }
}

void GLTestFixture::RenderFrame(const std::function<void()>& draw, ColorRGBA background) {
  glViewport(0, 0, kWidth, kHeight);
  glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SetOrtho2D();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  draw();

  // Checked after every frame because the context is shared: a push without its pop would carry
  // over into later drawing.
  EXPECT_TRUE(Toolkit().Nesting.Balanced())
      << "the frame left nesting: matrix " << Toolkit().Nesting.Matrix << ", attribute "
      << Toolkit().Nesting.Attrib << ", client attribute " << Toolkit().Nesting.ClientAttrib << ", texture "
      << Toolkit().Nesting.Texture << ", depth test " << Toolkit().Nesting.DepthTest;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "GL error after the frame";

  std::vector<uint8_t> bottomUp(static_cast<size_t>(kWidth) * kHeight * 4);
  // The back buffer must be read before the swap below, which leaves its contents undefined.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  frame_.resize(bottomUp.size());
  const size_t row = static_cast<size_t>(kWidth) * 4;
  // GL returns the bottom row first. Row 0 of frame_ is therefore copied from row kHeight - 1, so
  // that y counts down from the top as in window coordinates.
  for (int y = 0; y < kHeight; ++y) {
    std::copy_n(bottomUp.data() + (kHeight - 1 - y) * row, row, frame_.data() + y * row);
  }
  SDL_GL_SwapWindow(g_window);
}

ColorRGBA GLTestFixture::PixelAt(int x, int y) const {
  // Before the first frame, or outside the window, the answer is all zeros rather than a read past
  // the buffer.
  if (frame_.empty() || x < 0 || y < 0 || x >= kWidth || y >= kHeight) return {0, 0, 0, 0};
  // Four bytes a pixel, row after row: pixel (2, 1) starts at byte (kWidth + 2) * 4.
  const uint8_t* p = frame_.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult GLTestFixture::PixelIs(int x, int y, ColorRGBA expected, int tolerance) const {
  const ColorRGBA actual = PixelAt(x, y);
  if (Matches(actual, expected, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << Describe(actual)
                                       << ", expected " << Describe(expected);
}

::testing::AssertionResult GLTestFixture::AnyPixelIs(int x0, int y0, int x1, int y1, ColorRGBA expected,
                                                     int tolerance) const {
  // Both corners belong to the area, so equal corners test one pixel; if x1 < x0 or y1 < y0,
  // nothing is tested and the result is a failure.
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (Matches(PixelAt(x, y), expected, tolerance)) return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "no pixel of (" << x0 << ", " << y0 << ")-(" << x1 << ", "
                                       << y1 << ") is " << Describe(expected) << "; ("
                                       << x0 << ", " << y0 << ") is " << Describe(PixelAt(x0, y0));
}

bool GLTestFixture::SaveFrame(const std::string& path) const {
  if (frame_.empty()) return false;
  // The clear leaves alpha 0; an image viewer would show that as transparent.
  std::vector<uint8_t> opaque = frame_;
  // Alpha is every fourth byte, from index 3: 3, 7, 11. Changing a copy leaves frame_ as it was
  // read.
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  // An absolute path is used as given; a relative one, such as the name TearDown builds, goes into
  // the test output folder.
  const std::string where = !path.empty() && path[0] == '/' ? path : TestOutputFolder() + "/" + path;
  return stbi_write_png(where.c_str(), kWidth, kHeight, 4, opaque.data(), kWidth * 4) != 0;
}
