/*
 * Drives a progress form from a worker thread by posting each step to the GL task queue. The calls
 * share one heap-allocated slot for the form and capture that slot, not this object, so they may
 * still run after the object is gone. Each later call relies on the queue's order to find what the
 * first one stored.
 */
#include "volume/RegistrationProgress.h"

#include "core/LazyLock.h"
#include "gui/GLTaskQueue.h"
#include "gui/ProgressBarForm.h"
#include "gui/ToolkitContext.h"

RegistrationProgress::RegistrationProgress()
    : form_(std::make_shared<std::shared_ptr<ProgressBarForm>>()) {
  GLTaskQueue::Shared().Post([form = form_] {
    Control* root = Toolkit().Window.DocumentRoot;
    // The slot stays empty, which the later calls test for or reset harmlessly.
    if (root == nullptr) return;
    const int32_t width = Toolkit().Window.Width;
    const int32_t height = Toolkit().Window.Height;
    ScopedLock hold(Toolkit().GuiTreeLock);
    *form = std::make_shared<ProgressBarForm>(root, "FileProgressBarForm", height / 2 - 10,
                                              width / 2 - width / 8);
    (*form)->Start(0);
  });
}

RegistrationProgress::~RegistrationProgress() {
  GLTaskQueue::Shared().Post([form = form_] {
    ScopedLock hold(Toolkit().GuiTreeLock);
    form->reset();
  });
}

void RegistrationProgress::SetMessage(const std::string& message) {
  GLTaskQueue::Shared().Post([form = form_, message] {
    if (*form) (*form)->SetMessage(message);
  });
}

void RegistrationProgress::Hide() {
  GLTaskQueue::Shared().Post([form = form_] {
    ScopedLock hold(Toolkit().GuiTreeLock);
    if (*form) (*form)->Hide();
  });
}
