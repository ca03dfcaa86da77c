/*
 * Brings up the main window and its OpenGL context in one chain: CreateGLWindow starts the video
 * system and makes the window, InitGL shows it, and MakeGLContext makes the context current, loads
 * the entry points and sets the first state. Each step returns the next one's result, so a failure
 * further down comes back as false from CreateGLWindow. The window is owned by a file-level
 * pointer and mirrored in WindowState::MainWindow; the context is held in
 * WindowState::RenderContext. Messages go out through the procedure stored during creation.
 */
#include "viewer/shell/MainWindow.h"

#include <GL/glew.h>

#include <memory>
#include <vector>

#include "core/BackgroundColor.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/RgbaImage.h"
#include "gui/ToolkitContext.h"
#include "platform/GLWindow.h"
#include "platform/ProcessEnvironment.h"
#include "viewer/shell/ResizeWindowState.h"
#include "viewer/shell/WindowFit.h"

namespace {
// RCDATA 100: the window icon (resources/pictures/100-window-icon.png).
constexpr int kWindowIconResource = 100;

// Deleted by KillGLWindow only. A window still open when the process ends is left to the system:
// as a static with a destructor it would be destroyed after the video system's and the GL
// driver's own exit handlers had run, and destroying it then corrupts the heap.
platform::GLWindow* g_window = nullptr;
// Null until CreateGLWindow has started the video system; until then DispatchWindowMessage answers
// 0.
WindowProcedure g_procedure = nullptr;

void SetWindowIcon(platform::GLWindow& window) {
  RgbaImage icon = RgbaImage::DecodeResource(kWindowIconResource, false);
  // A picture that did not decode is no failure: the window keeps the icon it has and creation
  // goes on.
  if (icon.Empty()) return;
  // The decoder multiplies colours by alpha; the window system wants them straight.
  for (std::size_t i = 0; i + 3 < icon.pixels.size(); i += 4) {
    // Dividing by alpha undoes the multiplication, rounding down: a stored 64 at alpha 128 becomes
    // 64 * 255 / 128 = 127. Alpha 0 is skipped because it would divide by zero.
    const unsigned alpha = icon.pixels[i + 3];
    if (alpha == 0) continue;
    for (std::size_t c = 0; c < 3; ++c) icon.pixels[i + c] = static_cast<uint8_t>(icon.pixels[i + c] * 255u / alpha);
  }
  window.SetIcon(icon.pixels.data(), icon.width, icon.height);
}

// Releases the context before deleting it, which needs the window, so on the failure paths it runs
// before KillGLWindow. The null left behind makes a second call do nothing.
void DeleteMainContext() {
  WindowState& state = Toolkit().Window;
  if (state.RenderContext == nullptr) return;
  if (g_window) g_window->MakeCurrent(nullptr, nullptr);
  platform::DeleteGLContext(state.RenderContext);
  state.RenderContext = nullptr;
}
}  // namespace

namespace GL {

bool CreateGLWindow(const std::string& title, int width, int height, int color_bits, WindowProcedure procedure,
                    std::string* why) {
  WindowState& state = Toolkit().Window;
  state.ProcessorCount = platform::ProcessorCount();
  state.ColorBits = color_bits;

  Log("Window Initialization");
  std::string error;
  if (!platform::StartVideo(&error)) {
    LOG_FAILURE("GL::CreateGLWindow", "Unable to register window class");
    Log("Error: " + error);
    if (why != nullptr) *why = error;
    return false;
  }
  g_procedure = procedure;
  // The flag is only raised here, never cleared: a pop-up asked for in mode 0 stays one.
  state.PopupWindow = state.PopupWindow || state.StereoMode != 0;
  Log("Window Class Registered");
  Log("Window Positioned / Resized");

  // From here on width and height are the fitted ones; the window and InitGL get these, not the
  // caller's.
  const StartPlace place = StartPlaceOnScreen(width, height);
  width = place.width;
  height = place.height;
  platform::GLWindowOptions options;
  options.title = title;
  options.client_width = width;
  options.client_height = height;
  options.left = place.left;
  options.top = place.top;
  options.color_bits = color_bits;
  options.popup = state.PopupWindow;
  // Only mode 2 needs left and right buffers from the window system; mode 1 draws both eyes into
  // the ordinary back buffer.
  options.stereo = state.StereoMode == 2;
  // The raw pointer takes over ownership, and KillGLWindow is what deletes it. After a failure it
  // is null, which KillGLWindow accepts.
  g_window = platform::GLWindow::Create(options, &error).release();
  if (!g_window) {
    LOG_FAILURE("GL::CreateGLWindow", "Failed to CreateWindowEx");
    Log("Error: " + error);
    if (why != nullptr) *why = error;
    KillGLWindow();
    LOG_FAILURE("GL::CreateGLWindow", "19");
    return false;
  }
  state.MainWindow = g_window;
  Log("Created Window");
  return InitGL(width, height);
}

bool InitGL(int width, int height) {
  // The window system fixed the pixel format when it made the window; these lines describe it.
  Log("Requesting Device Context");
  Log("Selecting Pixel Format");
  Log("Pixel format Selected");
  Log("PFD_DOUBLEBUFFER");
  if (g_window->Stereo()) Log("PFD_STEREO");
  Log("PFD_DRAW_TO_WINDOW");
  Log("PFD_SUPPORT_OPENGL");
  Log("Double check the format");
  Log("Pixel format locked");
  SetWindowIcon(*g_window);
  g_window->Show();
  // Fitting the framed window may change its client area, so the size is read again; the context
  // set-up and the success line then use the real one.
  if (KeepFramedWindowOnScreen(*g_window)) g_window->ClientSize(&width, &height);
  Log("Bring to forground and start GL");
  if (!MakeGLContext(width, height)) return false;
  Log(FormatString("CreateGLWindow Success (width=%d, height=%d)", width, height));
  return true;
}

bool MakeGLContext(int width, int height) {
  WindowState& state = Toolkit().Window;
  std::string error;
  state.RenderContext = g_window->CreateContext(false, &error);
  if (state.RenderContext == nullptr) {
    LOG_FAILURE("GL::MakeGLContext", "23");
    Log("Error: " + error);
    KillGLWindow();
    LOG_FAILURE("GL::MakeGLContext", "24");
    return false;
  }
  // From here a failure has two things to undo, the context first and then the window.
  if (!g_window->MakeCurrent(state.RenderContext, &error)) {
    LOG_FAILURE("GL::MakeGLContext", "25");
    Log("Error: " + error);
    DeleteMainContext();
    KillGLWindow();
    LOG_FAILURE("GL::MakeGLContext", "26");
    return false;
  }
  // The entry points come first: the state set-up below reads the extension flags.
  glewExperimental = GL_TRUE;
  // GLEW looks up entry points through the current context, so this cannot move above MakeCurrent.
  // Until it has run, the GLEW_ flags read as unsupported.
  const GLenum loaded = glewInit();
  glGetError();  // the loader's probing may leave an error behind
  if (loaded != GLEW_OK) {
    Log("Error: " + MakeString(reinterpret_cast<const char*>(glewGetErrorString(loaded))) + "\n");
    DeleteMainContext();
    KillGLWindow();
    return false;
  }
  ResizeWindowState(width, height);
  SetUpGLState();
  return true;
}

}  // namespace GL

// Needs a current context and loaded entry points. The mode it leaves in StereoMode is the one
// RenderFrame goes by afterwards.
void SetUpGLState() {
  WindowState& state = Toolkit().Window;
  Log(std::string("Texture ARB Rectangle: ") + (GLEW_ARB_texture_rectangle ? "1" : "0"));
  Log(std::string("Texture NV Rectangle: ") + (GLEW_NV_texture_rectangle ? "1" : "0"));
  Log(std::string("Texture NPOT Rectangle: ") + (GLEW_ARB_texture_non_power_of_two ? "1" : "0"));

  // The context has the last word on stereo: one with left and right buffers sets mode 2 whatever
  // was asked for, and one without them turns mode 2 off but leaves mode 1 alone.
  GLboolean stereo = GL_FALSE;
  glGetBooleanv(GL_STEREO, &stereo);
  if (stereo) {
    state.StereoMode = 2;
  } else if (state.StereoMode == 2) {
    // Asked for, but the context has no left and right buffers: draw as one view.
    Log("Quad-Buffered Stereo Not Available, Running Without Stereo");
    // Mode 0 sends RenderFrame down its single-view path. PopupWindow, already raised for stereo,
    // keeps its value, so the window stays borderless.
    state.StereoMode = 0;
  }
  if (state.StereoMode == 2) Log("Quad-Buffered Stereo Enabled");

  const BackgroundColor& background = TheBackgroundColor();
  glLineWidth(1.0f);
  glPointSize(1.0f);
  glClearDepth(1.0);
  glFrontFace(GL_CCW);
  // Background components run from 0 to 255 and OpenGL wants 0 to 1: 51 becomes 0.2.
  glClearColor(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 0.0f);
  glEnable(GL_BLEND);
  // With blending on and the depth test off below, what is drawn later lies over what was drawn
  // earlier, so drawing order decides what is seen.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_SMOOTH);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// Reads flags that glewInit fills, so it is of use only after MakeGLContext has succeeded.
// Versions are logged as 1 or 0, extensions as true or false.
void ReportGLCapabilities() {
  const std::vector<std::pair<const char*, bool>> versions = {
      {"OpenGL Version 1.2: ", GLEW_VERSION_1_2}, {"OpenGL Version 1.3: ", GLEW_VERSION_1_3},
      {"OpenGL Version 1.4: ", GLEW_VERSION_1_4}, {"OpenGL Version 1.5: ", GLEW_VERSION_1_5},
      {"OpenGL Version 2.0: ", GLEW_VERSION_2_0}, {"OpenGL Version 2.1: ", GLEW_VERSION_2_1},
      {"OpenGL Version 3.0: ", GLEW_VERSION_3_0}, {"OpenGL Version 3.1: ", GLEW_VERSION_3_1},
      {"OpenGL Version 3.2: ", GLEW_VERSION_3_2}, {"OpenGL Version 3.3: ", GLEW_VERSION_3_3},
      {"OpenGL Version 4.0: ", GLEW_VERSION_4_0}, {"OpenGL Version 4.1: ", GLEW_VERSION_4_1},
      {"OpenGL Version 4.2: ", GLEW_VERSION_4_2}, {"OpenGL Version 4.3: ", GLEW_VERSION_4_3},
  };
  for (const auto& [text, supported] : versions) Log(std::string(text) + (supported ? "1" : "0"));
  const std::vector<std::pair<const char*, bool>> extensions = {
      {"EXT_texture3D: ", GLEW_EXT_texture3D},
      {"EXT_framebuffer_object: ", GLEW_EXT_framebuffer_object},
      {"EXT_packed_depth_stencil: ", GLEW_EXT_packed_depth_stencil},
      {"ARB_texture_non_power_of_two: ", GLEW_ARB_texture_non_power_of_two},
      {"ARB_texture_rectangle: ", GLEW_ARB_texture_rectangle},
      {"ARB_occlusion_query: ", GLEW_ARB_occlusion_query},
      {"ARB_vertex_buffer_object: ", GLEW_ARB_vertex_buffer_object},
      {"ARB_draw_buffers: ", GLEW_ARB_draw_buffers},
      {"ARB_shader_objects: ", GLEW_ARB_shader_objects},
      {"ARB_fragment_program: ", GLEW_ARB_fragment_program},
      {"ARB_fragment_shader: ", GLEW_ARB_fragment_shader},
      {"ARB_vertex_program: ", GLEW_ARB_vertex_program},
      {"ARB_vertex_shader: ", GLEW_ARB_vertex_shader},
      {"EXT_blend_equation_separate: ", GLEW_EXT_blend_equation_separate},
      {"EXT_stencil_two_side: ", GLEW_EXT_stencil_two_side},
      {"NV_vertex_program2_option: ", GLEW_NV_vertex_program2_option},
      {"NV_vertex_program3: ", GLEW_NV_vertex_program3},
      {"ARB_depth_buffer_float: ", GLEW_ARB_depth_buffer_float},
      {"EXT_direct_state_access: ", GLEW_EXT_direct_state_access},
  };
  for (const auto& [text, supported] : extensions) Log(std::string(text) + (supported ? "true" : "false"));
}

void KillGLWindow() {
  // Cleared before the delete, so that code reading WindowState finds null and not a window being
  // destroyed. With no window the whole call is harmless.
  Toolkit().Window.MainWindow = nullptr;
  delete g_window;
  g_window = nullptr;
}

void ClearAndSwap() {
  WindowState& state = Toolkit().Window;
  if (g_window != nullptr && g_window->Lost()) return;
  // A quad-buffered frame leaves one eye's buffer selected. GL_BACK stands for both back buffers
  // in a stereo context, so the single clear below reaches both eyes.
  if (state.StereoMode != 0) {
    state.DrawBuffer = GL_BACK;
    glDrawBuffer(GL_BACK);
  }
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (g_window) g_window->SwapBuffers();
}

void ResizeClientArea(int width, int height) {
  if (g_window) g_window->SetClientSize(width, height);
}

int64_t DispatchWindowMessage(const platform::WindowMessage& message) {
  return g_procedure != nullptr ? g_procedure(message) : 0;
}
