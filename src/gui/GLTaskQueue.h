// gui/GLTaskQueue.h
// Carries work to the thread that owns the OpenGL context: any thread posts a call that must touch
// OpenGL (a texture or mesh upload), and the document root's draw pass runs every waiting call at
// the start of each frame, while the context is current. Calls own what they are bound to; they
// run oldest first and are destroyed right after running (or, still queued, with the queue).
#pragma once

#include <deque>
#include <functional>

#include "core/LazyLock.h"

class GLTaskQueue {
 public:
  using Call = std::function<void()>;

  GLTaskQueue() = default;
  ~GLTaskQueue();
  GLTaskQueue(const GLTaskQueue&) = delete;
  GLTaskQueue& operator=(const GLTaskQueue&) = delete;

  // Any thread. Appends the call at the back; holds the lock only while appending. An empty call
  // is not queued.
  void Post(Call call);
  // The OpenGL thread, only while a context is current. Runs calls until the queue is empty; calls
  // posted meanwhile (by a running call or by other threads) run in the same pass. The lock is
  // never held while a call runs, so a call may post without deadlock.
  void RunAll();
  // Any thread; the number of calls waiting.
  std::size_t PendingCount();

  // The program's one queue, alive for the whole run.
  static GLTaskQueue& Shared();

 private:
  LazyLock lock_;
  std::deque<Call> calls_;
};
