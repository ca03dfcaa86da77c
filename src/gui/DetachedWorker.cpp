/*
 * Runs a body of work on its own detached thread, with a GL context of its own when the caller has
 * one current. Running out of memory ends the body with a log line; it must let no other exception
 * out, since that would terminate the program. A true result means only that the thread started.
 */
#include "gui/DetachedWorker.h"

#include <GL/glew.h>

#include <exception>
#include <new>
#include <thread>
#include <utility>

#include "core/Log.h"
#include "gui/ToolkitContext.h"
#include "platform/CrashSignals.h"
#include "platform/CurrentGLContext.h"
#include "platform/GLWindow.h"

namespace {
void RunBody(const std::string& what, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::bad_alloc&) {
    LogWithoutAllocating({what, ": memory ran out; it has ended"});
  }
}
}  // namespace

bool RunDetached(const std::string& what, std::function<void()> body) {
  platform::GLWindow* window = Toolkit().Window.MainWindow;
  platform::GLContext context = nullptr;
  if (window != nullptr && platform::IsGLContextCurrent())
    context = window->CreateContext(true, nullptr);
  try {
    if (context == nullptr) {
      std::thread([what, body = std::move(body)] {
        platform::PrepareThreadForCrashReports();
        RunBody(what, body);
      }).detach();
      return true;
    }
    std::thread([what, window, context, body = std::move(body)] {
      platform::PrepareThreadForCrashReports();
      window->MakeCurrent(context, nullptr);
      RunBody(what, body);
      // Waits for the body's GL commands to complete before the context is released and deleted.
      glFlush();
      glFinish();
      window->MakeCurrent(nullptr, nullptr);
      platform::DeleteGLContext(context);
    }).detach();
    return true;
  } catch (const std::exception& failure) {
    // Also memory that ran out for the thread's copy of the body: said without memory.
    LogWithoutAllocating({what, ": no thread can be started for it (", failure.what(), ")"});
    // No thread took the context over, so it is deleted here.
    if (context != nullptr) platform::DeleteGLContext(context);
    return false;
  }
}
