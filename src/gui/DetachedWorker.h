// gui/DetachedWorker.h
// Runs a body on a detached (never joined) worker thread. When the calling thread has an OpenGL
// context current, the worker gets a new context on the main window that shares lists and
// textures with it, current for the body and flushed, finished and deleted after it; otherwise
// (or when that context cannot be made) the body runs without a context. The body owns what it
// captures; it must keep alive whatever it uses. Call from the GUI thread.
#pragma once

#include <functional>

void RunDetached(std::function<void()> body);
