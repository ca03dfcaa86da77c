#include "gui/DetachedWorker.h"

#include <GL/glew.h>

#include <thread>
#include <utility>

#include "gui/ToolkitContext.h"
#include "platform/CrashSignals.h"
#include "platform/CurrentGLContext.h"
#include "platform/GLWindow.h"

void RunDetached(std::function<void()> body) {
  platform::GLWindow* window = Toolkit().Window.MainWindow;
  platform::GLContext context = nullptr;
  if (window != nullptr && platform::IsGLContextCurrent())
    context = window->CreateContext(true, nullptr);
  if (context == nullptr) {
    std::thread([body = std::move(body)] {
      platform::PrepareThreadForCrashReports();
      body();
    }).detach();
    return;
  }
  std::thread([window, context, body = std::move(body)] {
    platform::PrepareThreadForCrashReports();
    window->MakeCurrent(context, nullptr);
    body();
    glFlush();
    glFinish();
    window->MakeCurrent(nullptr, nullptr);
    platform::DeleteGLContext(context);
  }).detach();
}
