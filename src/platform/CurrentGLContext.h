// platform/CurrentGLContext.h
// Whether the calling thread has an OpenGL context current (one made through SDL, as the program
// window and the GL test fixture make theirs). Code that may run before the window exists, or in
// headless tests, asks this before touching OpenGL state. Any thread; answers for the caller.
#pragma once

namespace platform {

bool IsGLContextCurrent();

}  // namespace platform
