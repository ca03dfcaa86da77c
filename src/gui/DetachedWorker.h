// gui/DetachedWorker.h
// Runs a body on a detached (never joined) worker thread. When the calling thread has an OpenGL
// context current, the worker gets a new context on the main window that shares lists and
// textures with it, current for the body and flushed, finished and deleted after it; otherwise
// (or when that context cannot be made) the body runs without a context. The body owns what it
// captures; it must keep alive whatever it uses. Call from the GUI thread.
#pragma once

#include <functional>
#include <string>

// `what` names the work in the log: a thread that cannot be started is logged with the system's
// reason and false returned (the body never runs); memory that runs out in the body ends the body
// and is logged, never the program (a body whose state must be reset afterwards catches it itself).
bool RunDetached(const std::string& what, std::function<void()> body);
