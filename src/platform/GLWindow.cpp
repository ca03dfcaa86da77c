#include "platform/GLWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstddef>

#include "platform/LostWindow.h"
#include "platform/MemoryAdvice.h"
#include "platform/MessageQueue.h"
#include "platform/TerminationSignals.h"

namespace platform {
namespace {
void SetPixelFormat(const GLWindowOptions& options, bool stereo) {
  const int channel = options.color_bits >= 32 ? 8 : options.color_bits / 3;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, options.color_bits >= 32 ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_STEREO, stereo ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // Version 1.0 gets the newest the driver has; asking for more than an older driver has would
  // fail with no word of which version it offers, and start-up names that version.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
}

std::string Reason() { return SDL_GetError(); }

// Mesa's software renderer allocates and frees 64 KiB blocks at every draw call; with glibc's
// default the freed heap top (about 1 MiB) went back to the system every few draws and the next
// ones faulted it in again: a third of a frame full of forms. 16 MiB keeps it with room to spare.
constexpr std::size_t kKeptHeapTop = std::size_t{16} << 20;
}  // namespace

bool StartVideo(std::string* error) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  RouteTerminationSignalsToCloseRequests();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    if (error) *error = Reason();
    return false;
  }
  SDL_DisableScreenSaver();
  return true;
}

bool UsableScreenArea(ScreenArea* area) {
  SDL_Rect usable{};
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0) return false;
  if (usable.w <= 0 || usable.h <= 0) return false;
  *area = {usable.x, usable.y, usable.w, usable.h};
  return true;
}

GLWindow::GLWindow(SDL_Window* window, bool stereo, bool stereo_refused)
    : window_(window), stereo_(stereo), stereo_refused_(stereo_refused) {}

std::unique_ptr<GLWindow> GLWindow::Create(const GLWindowOptions& options, std::string* error) {
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  flags |= options.popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
  bool stereo = options.stereo;
  bool refused = false;
  SetPixelFormat(options, stereo);
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), options.left, options.top, options.client_width,
                                        options.client_height, flags);
  if (window == nullptr && stereo) {
    // No stereo visual on this display (Mesa has none): the closest format is the mono one.
    stereo = false;
    refused = true;
    SetPixelFormat(options, false);
    window = SDL_CreateWindow(options.title.c_str(), options.left, options.top, options.client_width,
                              options.client_height, flags);
  }
  if (window == nullptr) {
    if (error) *error = Reason();
    return nullptr;
  }
  AttachMessageQueue(SDL_GetWindowID(window), options.client_width, options.client_height);
  CloseWhenWindowLost(window);
  // Advice only: drawing is the same, only slower, when the C library refuses it.
  static_cast<void>(KeepFreedHeapTop(kKeptHeapTop));
  return std::unique_ptr<GLWindow>(new GLWindow(window, stereo, refused));
}

GLWindow::~GLWindow() {
  DetachMessageQueue(SDL_GetWindowID(window_));
  SDL_DestroyWindow(window_);
}

uint32_t GLWindow::Id() const { return SDL_GetWindowID(window_); }

bool GLWindow::Lost() const { return WatchedWindowLost(); }

void GLWindow::SetIcon(const uint8_t* rgba, int width, int height) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  for (int y = 0; y < height; ++y)
    SDL_memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, rgba + y * width * 4,
               static_cast<size_t>(width) * 4);
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void GLWindow::Show() {
  SDL_ShowWindow(window_);
  BringToFront();
}

void GLWindow::BringToFront() {
  SDL_RaiseWindow(window_);
  SDL_SetWindowInputFocus(window_);
}

void GLWindow::SetAlwaysOnTop(bool on) {
  SDL_SetWindowAlwaysOnTop(window_, on ? SDL_TRUE : SDL_FALSE);
}

bool GLWindow::HasInputFocus() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

void GLWindow::SetMinimumSize(int width, int height) { SDL_SetWindowMinimumSize(window_, width, height); }

void GLWindow::KeepMinimumSize(int width, int height) {
  int minimum_width = 0, minimum_height = 0;
  SDL_GetWindowMinimumSize(window_, &minimum_width, &minimum_height);
  if (width >= minimum_width && height >= minimum_height) {
    refused_width_ = refused_height_ = -1;
    return;
  }
  if (width == refused_width_ && height == refused_height_) return;
  refused_width_ = width;
  refused_height_ = height;
  SDL_SetWindowSize(window_, std::max(width, minimum_width), std::max(height, minimum_height));
}

void GLWindow::ClientSize(int* width, int* height) const { SDL_GetWindowSize(window_, width, height); }

void GLWindow::SetClientSize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

bool GLWindow::FrameEdges(int* left, int* top, int* right, int* bottom) const {
  return SDL_GetWindowBordersSize(window_, top, left, bottom, right) == 0;
}

void GLWindow::MoveTo(int left, int top) { SDL_SetWindowPosition(window_, left, top); }

void GLWindow::SwapBuffers() { SDL_GL_SwapWindow(window_); }

GLContext GLWindow::CreateContext(bool share, std::string* error) {
  // Making a context also makes it current; the caller's own context stays current instead.
  SDL_GLContext previous = SDL_GL_GetCurrentContext();
  SDL_Window* previous_window = SDL_GL_GetCurrentWindow();
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0);
  SDL_GLContext context = SDL_GL_CreateContext(window_);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (context == nullptr && error) *error = Reason();
  if (context != nullptr && previous != nullptr) SDL_GL_MakeCurrent(previous_window, previous);
  return context;
}

bool GLWindow::MakeCurrent(GLContext context, std::string* error) {
  if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context)) == 0) return true;
  if (error) *error = Reason();
  return false;
}

void DeleteGLContext(GLContext context) {
  if (context != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

}  // namespace platform
