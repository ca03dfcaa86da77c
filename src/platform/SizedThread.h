// platform/SizedThread.h
// A thread whose stack has a stated size, whatever the process's stack limit (which a thread
// otherwise inherits): for threads whose deepest work is known, such as a recursive parser
// bounded by what it is given. Implemented with POSIX threads. Owned by its creator, which must
// join it before it is destroyed; moves like std::thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class SizedThread {
 public:
  SizedThread() = default;
  // Starts body on a thread with a stack of at least stack_bytes; throws std::system_error when
  // the thread cannot be made, as std::thread does (EAGAIN: no memory for its stack, or no more
  // threads), and std::bad_alloc when memory for the body's copy runs out.
  SizedThread(std::size_t stack_bytes, std::function<void()> body);
  SizedThread(SizedThread&& other) noexcept;
  SizedThread& operator=(SizedThread&& other) noexcept;
  ~SizedThread();  // the thread must have been joined

  bool joinable() const { return started_; }
  void join();

 private:
  unsigned long handle_ = 0;  // the pthread_t
  bool started_ = false;
};

// For tests: the next `count` starts succeed, every one after them fails with EAGAIN as on a
// machine out of address space; a negative count lifts that. Any thread.
void FailSizedThreadStartsAfter(int count);

}  // namespace platform
