// gui/GLTaskQueue.cpp
#include "gui/GLTaskQueue.h"

#include <utility>

GLTaskQueue::~GLTaskQueue() { lock_.Destroy(); }

void GLTaskQueue::Post(Call call) {
  if (!call) return;
  ScopedLock guard(lock_);
  calls_.push_back(std::move(call));
}

void GLTaskQueue::RunAll() {
  for (;;) {
    Call call;
    {
      ScopedLock guard(lock_);
      if (calls_.empty()) return;
      call = std::move(calls_.front());
      calls_.pop_front();
    }
    call();
    // The call, and whatever it holds, goes here, before the next one is taken.
  }
}

std::size_t GLTaskQueue::PendingCount() {
  ScopedLock guard(lock_);
  return calls_.size();
}

GLTaskQueue& GLTaskQueue::Shared() {
  // Never destroyed: detached threads may still post while the process ends.
  static GLTaskQueue* queue = new GLTaskQueue;
  return *queue;
}
