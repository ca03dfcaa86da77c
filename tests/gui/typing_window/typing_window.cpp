// A running window with one focused text box, for tests that type into a real X window (xdotool)
// and read the X clipboard (xclip). Messages go through the program's own main loop and window
// procedure; each one is followed by a frame that draws the box. A close request (SIGTERM
// included) ends the run, and the box's text is then written to standard output.
#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "gui/Control.h"
#include "gui/Projection.h"
#include "gui/SharedFonts.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"
#include "platform/GLWindow.h"
#include "viewer/shell/MainLoop.h"
#include "viewer/shell/MainWindow.h"
#include "viewer/shell/MainWindowProc.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 80;

int64_t TypingWindowProc(const platform::WindowMessage& message) {
  const int64_t result = MainWindowProc(message);
  WindowState& state = Toolkit().Window;
  if (state.MainWindow == nullptr || state.DocumentRoot == nullptr) return result;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SetOrtho2D();
  state.DocumentRoot->Render();
  state.MainWindow->SwapBuffers();
  return result;
}

}  // namespace

int main() {
  WindowState& state = Toolkit().Window;
  if (!GL::CreateGLWindow("Typing Test", kWidth, kHeight, 32, TypingWindowProc)) return 1;
  if (!SetUpFonts([](const std::string& text, const std::string&) { std::fprintf(stderr, "%s\n", text.c_str()); }))
    return 1;
  std::string typed;
  {
    Control root(nullptr, "root", 0, 0, kWidth, kHeight);
    TextBox box(&root, "Box", 30, 10, kWidth - 20, false, false, CaseMode::AsTyped);
    root.AddChild(&box);
    box.TakeFocus();
    state.DocumentRoot = &root;
    state.MainWindow->BringToFront();
    RunMainLoop();
    state.DocumentRoot = nullptr;
    typed = box.GetText();
  }
  std::printf("%s\n", typed.c_str());
  std::fflush(stdout);

  Toolkit().DefaultFont.reset();
  Toolkit().SmallFont.reset();
  Toolkit().FixedFont.reset();
  state.MainWindow->MakeCurrent(nullptr, nullptr);
  platform::DeleteGLContext(state.RenderContext);
  state.RenderContext = nullptr;
  KillGLWindow();
  return 0;
}
