/*
 * Starts a POSIX thread with a chosen stack size and hands it a heap-allocated body. The
 * constructor owns that body until pthread_create succeeds; from then on RunBody does. The
 * started_ flag marks a thread still to be joined, and destroying or assigning over such an object
 * aborts.
 */
#include "platform/SizedThread.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace platform {
namespace {
std::atomic<int> g_starts_left{-1};  // -1: no failure asked for

// Takes one start from the count a test set; false when none is left.
bool StartAllowed() {
  // A failed exchange reloads left, so racing starts each take their own count. From 2, two starts
  // pass (2 to 1, 1 to 0); the third finds 0 and fails, as do later ones.
  int left = g_starts_left.load();
  while (left >= 0)
    if (g_starts_left.compare_exchange_weak(left, left == 0 ? 0 : left - 1)) return left > 0;
  return true;
}

void* RunBody(void* argument) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
  (*body)();
  return nullptr;
}
}  // namespace

SizedThread::SizedThread(std::size_t stack_bytes, std::function<void()> body) {
  static_assert(sizeof(pthread_t) <= sizeof(handle_), "pthread_t fits the handle");
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int failed = pthread_attr_setstacksize(&attributes, stack_bytes);
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  pthread_t thread{};
  if (failed == 0 && !StartAllowed()) failed = EAGAIN;
  if (failed == 0) failed = pthread_create(&thread, &attributes, &RunBody, owned.get());
  pthread_attr_destroy(&attributes);
  // On this path owned still holds the body and frees it during unwinding.
  if (failed != 0) throw std::system_error(failed, std::generic_category(), "SizedThread");
  owned.release();  // the thread deletes it
  handle_ = static_cast<unsigned long>(thread);
  started_ = true;
}

// The source is left not started, so its destructor does not abort.
SizedThread::SizedThread(SizedThread&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)), started_(std::exchange(other.started_, false)) {}

SizedThread& SizedThread::operator=(SizedThread&& other) noexcept {
  if (started_) std::abort();  // as std::thread: a running thread may not be dropped
  handle_ = std::exchange(other.handle_, 0);
  started_ = std::exchange(other.started_, false);
  return *this;
}

SizedThread::~SizedThread() {
  if (started_) std::abort();
}

void FailSizedThreadStartsAfter(int count) { g_starts_left.store(count < 0 ? -1 : count); }

void SizedThread::join() {
  // A second join, or one on an empty object, does nothing.
  if (!started_) return;
  pthread_join(static_cast<pthread_t>(handle_), nullptr);
  started_ = false;
}

}  // namespace platform
