#include "viewer/shell/RenderFrame.h"

#include <GL/glew.h>

#include <memory>

#include "core/BackgroundColor.h"
#include "gui/Projection.h"
#include "gui/ToolkitContext.h"
#include "platform/GLWindow.h"
#include "platform/MessageQueue.h"
#include "platform/VirtualKeys.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"
#include "viewer/shell/StereoEyes.h"
#include "tools/CaptureScreenshot.h"
#include "atlasviews/Scene.h"

namespace {
void ClearToBackground() {
  const BackgroundColor& background = TheBackgroundColor();
  glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void BindWindowFramebuffer() {
  if (glBindFramebufferEXT != nullptr) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

void SelectDrawBuffer(unsigned buffer) {
  Toolkit().Window.DrawBuffer = buffer;
  glDrawBuffer(buffer);
}

// The settings a stereo draw shifts: the scene's own when it has them, else a record of the draw's.
CurrentDrawSettings& StereoSettings(std::shared_ptr<CurrentDrawSettings>& held) {
  if (!held) held = std::make_shared<CurrentDrawSettings>();
  const GLDocument* document = MainDocument();
  if (const Scene* dazo = document != nullptr ? document->SceneOrNull() : nullptr)
    if (std::shared_ptr<CurrentDrawSettings> scene = dazo->Settings()) held = scene;
  return *held;
}

EyeOffsets CurrentEyeOffsets(const CurrentDrawSettings& settings) {
  const WindowState& state = Toolkit().Window;
  const GLDocument* document = MainDocument();
  double extent = -1;
  if (const Scene* dazo = document != nullptr ? document->SceneOrNull() : nullptr)
    if (const BodyArea* area = dazo->CurrentBodyArea()) extent = area->ExtentLength();
  return ComputeEyeOffsets(state.EyeSeparation, state.Width, extent, settings.ReverseEyes);
}

PressLatch g_print_screen;
}  // namespace

void RenderFrameSideBySide() {
  static std::shared_ptr<CurrentDrawSettings> held;
  CurrentDrawSettings& settings = StereoSettings(held);
  const WindowState& state = Toolkit().Window;
  const int eye_width = state.TwoView ? state.Width / 2 : state.Width;
  DrawBothEyes(settings, CurrentEyeOffsets(settings), [&](int eye) {
    SetHalfViewport(eye_width, eye == 0 ? 0 : eye_width);
    MainDocument()->Render();
  });
}

void RenderFrameQuadBuffered() {
  static std::shared_ptr<CurrentDrawSettings> held;
  CurrentDrawSettings& settings = StereoSettings(held);
  const WindowState& state = Toolkit().Window;
  DrawBothEyes(settings, CurrentEyeOffsets(settings), [&](int eye) {
    BindWindowFramebuffer();
    SelectDrawBuffer(eye == 0 ? GL_BACK_LEFT : GL_BACK_RIGHT);
    ClearToBackground();
    SetHalfViewport(state.Width, 0);
    MainDocument()->Render();
  });
}

int RenderFrame() {
  WindowState& state = Toolkit().Window;
  // A window destroyed from outside takes no frame: its close request ends the run.
  if (state.MainWindow == nullptr || state.MainWindow->Lost()) return 1;
  // Nor does a size the window no longer has: the size change waiting brings the frame for the size
  // it has.
  if (platform::SizeChangeWaiting()) return 1;
  state.MainWindow->MakeCurrent(state.RenderContext, nullptr);
  if (MainDocument() == nullptr) return 1;
  // The display is kept awake for the whole run (the platform layer switches the screen saver off).

  BindWindowFramebuffer();
  SelectDrawBuffer(GL_BACK);
  ClearToBackground();
  glViewport(0, 0, state.Width, state.Height);
  SetOrtho2D();

  MainDocument()->Update();
  if (state.StereoMode == 1) RenderFrameSideBySide();
  else if (state.StereoMode == 2) RenderFrameQuadBuffered();
  else MainDocument()->Render();

  if (g_print_screen.Pressed(state.IsKeyDown(platform::vk::kSnapshot))) CaptureScreenshot(nullptr);

  state.MainWindow->SwapBuffers();
  return 1;
}
