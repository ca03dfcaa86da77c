// dicom/ReceivingThreads.h
// The DICOM receiver's receiving threads, started as connections need them and ended when idle, so
// that the receiver holds no thread the rest of the program needs: Start starts the resting ones,
// which stay; Add starts one more while fewer than the most live; a thread whose work finds itself
// idle asks Retire, and its work returns when told so. When the system refuses a thread, the most
// is lowered to the threads alive, so that the receiver's caller, told once, serves with those.
//
// Owned by the receiver: Start and Stop on the receiver's thread, Add on the request gate's thread,
// Retire on the receiving threads. Ended threads are joined by the next thread that ends, by Add
// and by Stop.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>

#include "platform/SizedThread.h"

class ReceivingThreads {
 public:
  // work: what each thread runs; it returns when Retire says so or when the receiver stops.
  ReceivingThreads(std::size_t stack_bytes, std::function<void()> work);
  ~ReceivingThreads();  // Stop
  ReceivingThreads(const ReceivingThreads&) = delete;
  ReceivingThreads& operator=(const ReceivingThreads&) = delete;

  // Starts the resting threads and allows up to most at once; the count started (fewer when the
  // system refused one, its reason then in failure, and the most lowered to them).
  int32_t Start(int32_t resting, int32_t most, std::string& failure);

  enum class Added { kStarted, kAtTheMost, kRefused };
  // Starts one more thread unless the most are alive. kRefused: the system refused it; failure
  // holds its reason, alive the threads alive, now the most.
  Added Add(int32_t& alive, std::string& failure);
  // Whether the calling thread, idle, is to end: only while more than the resting ones live.
  bool Retire();
  // Joins every thread; the caller makes their work return first.
  void Stop();

 private:
  using Entry = std::list<platform::SizedThread>::iterator;
  // Starts a thread; false, with the reason, when the system refuses it. mutex_ held.
  bool StartOne(std::string& failure);
  void Run(Entry self);
  void JoinEnded();

  const std::size_t stack_bytes_;
  const std::function<void()> work_;
  std::mutex mutex_;  // guards the members below
  std::condition_variable all_ended_;
  std::list<platform::SizedThread> running_;  // those whose work has not returned
  std::list<platform::SizedThread> ended_;    // to be joined
  int32_t alive_ = 0;  // threads not retired
  int32_t resting_ = 0;
  int32_t most_ = 0;
};
