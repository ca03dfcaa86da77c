// platform/CurrentGLContext.cpp
#include "platform/CurrentGLContext.h"

#include <SDL.h>

namespace platform {

// SDL keeps the current context per thread; it answers none while its video subsystem is down.
bool IsGLContextCurrent() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace platform
