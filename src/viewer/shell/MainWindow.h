// viewer/shell/MainWindow.h
// The one main window and its main OpenGL context: creation with its log lines and error lines,
// the initial GL state, the capability report, the per-message dispatch to the window procedure,
// one clear-and-swap and teardown. The window and context are kept in WindowState (MainWindow,
// RenderContext). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/WindowMessage.h"

using WindowProcedure = int64_t (*)(const platform::WindowMessage& message);

namespace GL {

// Starts the video system, makes the window (a borderless pop-up in any stereo mode) no larger
// than the screen's usable area (viewer/shell/WindowFit.h) and goes on with InitGL. False after the error lines when anything fails; nothing is left behind then, and
// `why` (when given) receives the window system's own reason when it gave one.
bool CreateGLWindow(const std::string& title, int width, int height, int color_bits, WindowProcedure procedure,
                    std::string* why = nullptr);
// Describes the pixel format, shows the window (kept on the screen once its frame is known) and
// goes on with MakeGLContext.
bool InitGL(int width, int height);
// Makes the main context current, loads the extension entry points (a failure ends creation),
// takes the size into WindowState and sets the initial state.
bool MakeGLContext(int width, int height);

}  // namespace GL

// Capability lines, stereo detection (a context without stereo buffers runs in mode 0), and the
// initial OpenGL state.
void SetUpGLState();
// The OpenGL version lines and the extension lines.
void ReportGLCapabilities();
// Destroys the main window (the context is released and deleted before, by shutdown).
void KillGLWindow();
// One clear of the back buffer and one swap; nothing once the window was destroyed from outside.
void ClearAndSwap();
// Gives the main window a client area of that size (never below its minimum size); the size
// message that follows reaches the window procedure.
void ResizeClientArea(int width, int height);
// Hands a message to the procedure given to CreateGLWindow; 0 when there is none.
int64_t DispatchWindowMessage(const platform::WindowMessage& message);
