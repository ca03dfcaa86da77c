#include "viewer/shell/MainWindow.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "gui/FileDialogRequest.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"
#include "gui/log_tail.h"
#include "platform/CurrentGLContext.h"
#include "platform/FileChooser.h"
#include "platform/GLWindow.h"
#include "platform/MessageQueue.h"
#include "viewer/shell/MainWindowProc.h"
#include "gui/Control.h"
#include "gui/ScopedMonoFonts.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/MainLoop.h"

namespace {

// Makes the main window with the given stereo mode, and takes it down again.
class MainWindowTest : public testing::Test {
 protected:
  void Create(int stereo_mode, bool two_view = false, int width = 320, int height = 240) {
    WindowState& state = Toolkit().Window;
    state.StereoMode = stereo_mode;
    state.TwoView = two_view;
    state.PopupWindow = false;
    ASSERT_TRUE(GL::CreateGLWindow("Tarvello Vexa", width, height, 32, MainWindowProc)) << log_.Text();
  }
  void TearDown() override {
    WindowState& state = Toolkit().Window;
    if (state.MainWindow != nullptr) {
      state.MainWindow->MakeCurrent(nullptr, nullptr);
      platform::DeleteGLContext(state.RenderContext);
      state.RenderContext = nullptr;
      KillGLWindow();
    }
    state.StereoMode = 0;
    state.TwoView = false;
    state.PopupWindow = false;
  }
  // The RGB of one pixel of the back buffer, x from the left, y from the top.
  std::array<uint8_t, 3> Pixel(int x, int y) {
    std::array<uint8_t, 4> rgba{};
    glReadBuffer(GL_BACK);
    glReadPixels(x, Toolkit().Window.Height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return {rgba[0], rgba[1], rgba[2]};
  }
  LogTail log_;
};

TEST_F(MainWindowTest, AFramedWindowGetsTheAskedClientSizeAndAContext) {
  Create(0);
  const WindowState& state = Toolkit().Window;
  int width = 0, height = 0;
  state.MainWindow->ClientSize(&width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_FALSE(state.PopupWindow);
  EXPECT_EQ(state.Width, 320);
  EXPECT_EQ(state.Height, 240);
  EXPECT_GT(state.ProcessorCount, 0);
  EXPECT_NE(glGetString(GL_VERSION), nullptr);
  EXPECT_TRUE(log_.Contains("PFD_DOUBLEBUFFER"));
  EXPECT_TRUE(log_.Contains("CreateGLWindow Success (width=320, height=240)"));
  EXPECT_FALSE(log_.Contains("Quad-Buffered Stereo Enabled"));
}

TEST_F(MainWindowTest, RefusedQuadBufferedStereoRunsWithoutStereoInAPopup) {
  Create(2);
  const WindowState& state = Toolkit().Window;
  GLboolean stereo = GL_TRUE;
  glGetBooleanv(GL_STEREO, &stereo);
  if (stereo) GTEST_SKIP() << "this display grants stereo buffers";
  EXPECT_EQ(state.StereoMode, 0);
  EXPECT_TRUE(state.PopupWindow);
  EXPECT_TRUE(log_.Contains("Quad-Buffered Stereo Not Available, Running Without Stereo"));
  EXPECT_FALSE(log_.Contains("Quad-Buffered Stereo Enabled"));
}

TEST_F(MainWindowTest, PassiveStereoGivesTheTreeHalfTheWidth) {
  Create(1);
  EXPECT_EQ(Toolkit().Window.Width, 160);
  EXPECT_TRUE(Toolkit().Window.PopupWindow);
}

TEST_F(MainWindowTest, Ortho2DPutsTheOriginTopLeftWithOneUnitAPixel) {
  Create(0);
  const WindowState& state = Toolkit().Window;
  glViewport(0, 0, state.Width, state.Height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  SetOrtho2D();
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  glDisable(GL_BLEND);
  glBegin(GL_POINTS);
  glColor3ub(255, 0, 0);
  glVertex2f(0.5f, 0.5f);
  glColor3ub(0, 255, 0);
  glVertex2f(state.Width - 0.5f, state.Height - 0.5f);
  glColor3ub(0, 0, 255);
  glVertex2f(100.5f, 20.5f);
  glEnd();
  EXPECT_EQ(Pixel(0, 0), (std::array<uint8_t, 3>{255, 0, 0}));
  EXPECT_EQ(Pixel(319, 239), (std::array<uint8_t, 3>{0, 255, 0}));
  EXPECT_EQ(Pixel(100, 20), (std::array<uint8_t, 3>{0, 0, 255}));
  EXPECT_EQ(Pixel(101, 20), (std::array<uint8_t, 3>{0, 0, 0}));

  // One eye's viewport squeezes the whole width into its half.
  glClear(GL_COLOR_BUFFER_BIT);
  SetHalfViewport(160, 160);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 160);
  EXPECT_EQ(viewport[2], 160);
  EXPECT_EQ(viewport[3], 240);
  glBegin(GL_QUADS);
  glColor3ub(255, 255, 255);
  glVertex2f(0, 0);
  glVertex2f(160, 0);
  glVertex2f(160, 10);
  glVertex2f(0, 10);
  glEnd();
  EXPECT_EQ(Pixel(159, 5), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(Pixel(160, 5), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(Pixel(239, 5), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(Pixel(241, 5), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST_F(MainWindowTest, PerspectiveHelpersMultiplyTheFrustumOfTheFieldOfView) {
  Create(0);
  SetWindowPerspective();
  const WindowState& state = Toolkit().Window;
  EXPECT_FLOAT_EQ(state.Aspect, 320.0f / 240.0f);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  GLdouble m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  const double n = 0.25, f = 4096;
  const double y = std::tan(30.0 * M_PI / 180.0) * n;
  const double x = y * 320.0 / 240.0;
  EXPECT_NEAR(m[0], n / x, 1e-4);
  EXPECT_NEAR(m[5], n / y, 1e-4);
  EXPECT_NEAR(m[10], -(f + n) / (f - n), 1e-6);
  EXPECT_NEAR(m[11], -1, 1e-9);
  EXPECT_NEAR(m[14], -2 * f * n / (f - n), 1e-6);

  SetViewportPerspective(100, 0);  // a height of 0 counts as 1
  EXPECT_FLOAT_EQ(state.Aspect, 100.0f);
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[0], n / (y * 100), 1e-6);
}

TEST_F(MainWindowTest, ResizingTheClientAreaReachesTheWindowProcedure) {
  Create(0);
  ResizeClientArea(602, 410);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  platform::WindowMessage message;
  bool sized = false;
  while (!sized && std::chrono::steady_clock::now() < deadline) {
    if (!platform::PeekMessage(message)) {
      std::this_thread::yield();
      continue;
    }
    DispatchWindowMessage(message);
    sized = message.message == platform::msg::kSize;
  }
  ASSERT_TRUE(sized);
  EXPECT_EQ(Toolkit().Window.Width, 600) << "rounded down to a multiple of 4";
  EXPECT_EQ(Toolkit().Window.Height, 410);
}

// Records the window size each frame is drawn for.
class FrameSizes : public Control {
 public:
  explicit FrameSizes(Control* parent) : Control(parent, "FrameSizes", 0, 0, 10, 10) {}
  void Render() override { drawn.emplace_back(Toolkit().Window.Width, Toolkit().Window.Height); }
  std::vector<std::pair<int, int>> drawn;
};

// After about 540 rapid resizes the program drew frames for sizes the window no longer had, one
// after another, for minutes. Now the size changes waiting when one is taken are merged into it,
// and a frame is drawn only when no size change waits: a storm of them, then a close, is laid out
// and drawn at the last size alone.
TEST_F(MainWindowTest, AStormOfSizeChangesDrawsOnlyTheLastSize) {
  Create(0, false, 1000, 600);  // above the minimum size: the window keeps its size
  TempFolder base;
  ScopedBaseFolder in_base(base.Path());
  ScopedMonoFonts fonts;
  WindowState& state = Toolkit().Window;
  GLDocument document;
  SetMainDocument(&document);
  state.DocumentRoot = &document;
  FrameSizes frames(&document);
  document.AddChild(&frames);

  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = state.MainWindow->Id();
  event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  for (int i = 0; i <= 300; ++i) {
    event.window.data1 = i < 300 ? 1000 + i * 4 : 1280;
    event.window.data2 = i < 300 ? 600 + i : 800;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  event.window.event = SDL_WINDOWEVENT_CLOSE;
  ASSERT_EQ(SDL_PushEvent(&event), 1);
  RunMainLoop();

  EXPECT_FALSE(frames.drawn.empty());
  for (const auto& [width, height] : frames.drawn) {
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 800);
  }
  document.RemoveChild(&frames);
  SetMainDocument(nullptr);
  state.DocumentRoot = nullptr;
  state.Running = true;
}

// The callback of a dialog started from the GL thread runs in a context that shares textures with
// the main one: a texture it makes is a texture of the main context too.
TEST_F(MainWindowTest, ADialogWorkerSharesTexturesWithTheMainContext) {
  Create(0);
  platform::SetFileChooserBackend([](const platform::ChooserRequest&) {
    return platform::ChooserAnswer{platform::ChooserOutcome::kChosen, "/picked.png"};
  });
  std::mutex mutex;
  bool had_context = false;
  GLuint texture = 0;
  FileDialogRequest request([&](std::string) {
    had_context = platform::IsGLContextCurrent();
    GLuint made = 0;
    glGenTextures(1, &made);
    glBindTexture(GL_TEXTURE_2D, made);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    std::lock_guard<std::mutex> guard(mutex);
    texture = made;
  });
  RunOpenDialogAsync(request);
  // The worker finishes GL and lets go of its context after the callback; wait until it is idle.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((!request.Chosen() || request.Busy()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  platform::SetFileChooserBackend(nullptr);
  ASSERT_TRUE(request.Chosen());
  EXPECT_TRUE(had_context);
  std::lock_guard<std::mutex> guard(mutex);
  ASSERT_NE(texture, 0u);
  EXPECT_EQ(glIsTexture(texture), GL_TRUE);
  glDeleteTextures(1, &texture);
}

}  // namespace
