// platform/GLWindow.h
// The one program window with its OpenGL contexts, made through SDL2 on the X11 backend.
// Pixel format: double buffer, RGBA of the asked colour bits, depth 24, stencil 8, quad-buffered
// stereo when asked; contexts use the compatibility profile (never core), so the fixed-function
// calls work. When the display has no stereo format the window is made without stereo and
// StereoRefused() says so. Created, shown and destroyed on the main thread; a context may be made
// current on any one thread at a time (the file dialogs' workers use shared contexts).
// Implemented: all of the below. Not implemented: layer swaps (stereo uses one swap of both buffers).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

using GLContext = void*;  // an OpenGL rendering context; nullptr for none

struct GLWindowOptions {
  std::string title;
  int client_width = 0;
  int client_height = 0;
  int color_bits = 32;
  bool popup = false;   // borderless and of fixed size; framed and resizable otherwise
  bool stereo = false;  // ask for left and right back buffers
  int left = 0;         // where the client area's top-left corner is placed on the screen
  int top = 0;
};

// A rectangle of the screen in pixels.
struct ScreenArea {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The part of the first screen that windows may take (the screen less panels and docks, where the
// window manager says so). False, and nothing set, before StartVideo or when the display does not say.
bool UsableScreenArea(ScreenArea* area);

// Starts the video and timer systems once per process (X11 backend, no SDL signal handlers;
// SIGTERM and SIGHUP become close requests; the screen saver is kept off while the program runs).
// False with the reason when no display can be opened.
bool StartVideo(std::string* error);

class GLWindow {
 public:
  // Makes the window hidden at the options' screen position with a client area of the asked size;
  // nullptr with the reason when it cannot be made.
  static std::unique_ptr<GLWindow> Create(const GLWindowOptions& options, std::string* error);
  ~GLWindow();  // contexts made on it must be deleted first
  GLWindow(const GLWindow&) = delete;
  GLWindow& operator=(const GLWindow&) = delete;

  bool Stereo() const { return stereo_; }
  bool StereoRefused() const { return stereo_refused_; }
  uint32_t Id() const;
  // True once the window was destroyed from outside: nothing may be drawn into it then. Asks the
  // X server while nothing has told so yet (one round trip).
  bool Lost() const;

  // RGBA pixels, row by row from the top; copied.
  void SetIcon(const uint8_t* rgba, int width, int height);
  void Show();           // shows, raises and gives it the keyboard focus
  void BringToFront();   // raises and asks for the keyboard focus
  // Keeps the window above every other window of the desktop, or stops doing so.
  void SetAlwaysOnTop(bool on);
  bool HasInputFocus() const;
  void SetMinimumSize(int width, int height);
  // Where no window manager keeps the minimum size (SDL only tells the window manager), the window
  // may be made smaller: given such a client size, asks for the minimum back. A size asked back once
  // and then met again is left as it is, so that a window manager that insists on it has its way.
  void KeepMinimumSize(int width, int height);
  void ClientSize(int* width, int* height) const;
  void SetClientSize(int width, int height);
  // The window manager's frame around the client area: the widths of its left, top, right and
  // bottom edges. False while the window manager has not said them (or there is none).
  bool FrameEdges(int* left, int* top, int* right, int* bottom) const;
  // Puts the client area's top-left corner at the screen point (the frame stands around it).
  void MoveTo(int left, int top);
  void SwapBuffers();

  // A context on this window; with share, it shares lists and textures with the calling thread's
  // current context. nullptr with the reason on failure. The caller owns it (DeleteContext).
  GLContext CreateContext(bool share, std::string* error);
  // Makes the context current on the calling thread with this window; nullptr releases.
  bool MakeCurrent(GLContext context, std::string* error);

 private:
  GLWindow(SDL_Window* window, bool stereo, bool stereo_refused);
  SDL_Window* window_;
  bool stereo_;
  bool stereo_refused_;
  int refused_width_ = -1, refused_height_ = -1;  // the too-small size last asked back
};

void DeleteGLContext(GLContext context);

}  // namespace platform
