// core/CThread.h
// One long-lived worker thread (the server client threads, the update thread derive from it and
// supply Run): start it, ask whether it runs and how it ended, wait for it with a time-out, stop it.
// A thread cannot be ended by force safely, so stopping is cooperative: Stop(true) raises the stop
// flag, calls WakeForStop so that a Run blocked on a socket or semaphore can return, waits up to
// the stop time-out and then lets a thread that still runs go on alone (detached). So Run must
// return soon after StopRequested() turns true, and a derived class whose Run uses its own members
// calls Stop(true) in its own destructor, while those members and its WakeForStop still exist.
// Start, Stop, Wait and ExitCode belong to the owner's thread; IsRunning may be read by any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CThread {
 public:
  static constexpr uint32_t kStillActive = 259;       // exit code of a thread that still runs
  static constexpr uint32_t kWaitTimeout = 258;       // Wait: the thread did not end in time
  static constexpr uint32_t kWaitFailed = 0xFFFFFFFF;  // Wait: no thread is held
  static constexpr uint32_t kNoExitCode = 0xFFFFFFFF;  // exit code before any is known
  static constexpr uint32_t kDefaultStopTimeoutMs = 5000;

  CThread() = default;
  // Stops a thread that still runs, as Stop(true) does, but without a derived WakeForStop.
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts a new thread running Run(parameter); 0, or the system's error code when no thread could
  // be made. A thread still held from an earlier start is let go on alone.
  virtual uint32_t Start(int32_t parameter);
  // Lets the thread go: with terminate, a running thread is asked to stop, woken, and waited for
  // up to the stop time-out; without, it is left running. Returns kStillActive when the thread
  // still ran as Stop began, else its exit code (the stored code when none was held).
  virtual uint32_t Stop(bool terminate);
  // Waits up to that long for the thread to end: 0 when it has ended, kWaitTimeout when it runs
  // on, kWaitFailed when no thread is held.
  virtual uint32_t Wait(uint32_t milliseconds);
  // kStillActive while the held thread runs, then Run's result; the stored code without a thread.
  virtual uint32_t ExitCode();

  // True while Run executes on the held thread.
  bool IsRunning() const;
  // The system id of the thread started last; 0 before the first start.
  int32_t ThreadId() const { return thread_id_.load(); }
  void SetStopTimeout(uint32_t milliseconds) { stop_timeout_ms_ = milliseconds; }

 protected:
  // The thread's work; its result becomes the exit code. Runs on the worker thread.
  virtual uint32_t Run(int32_t parameter) = 0;
  // Called by Stop(true) on the owner's thread after the stop flag is raised, to unblock Run.
  virtual void WakeForStop() {}
  // True once a stop was asked for; Run polls it.
  bool StopRequested() const { return stop_requested_.load(); }

 private:
  struct RunState;  // one per start, shared by the owner and the worker
  static void ThreadStart(CThread* self, std::shared_ptr<RunState> state, int32_t parameter);
  // Takes the held thread out of the object: the object holds none afterwards.
  void TakeThread(std::shared_ptr<RunState>& state, std::thread& thread);

  mutable std::mutex guard_;         // guards state_ and thread_
  std::shared_ptr<RunState> state_;  // of the held thread; empty when none is held
  std::thread thread_;
  std::atomic<bool> stop_requested_{false};
  std::atomic<int32_t> thread_id_{0};
  std::atomic<uint32_t> exit_code_{kNoExitCode};
  uint32_t stop_timeout_ms_ = kDefaultStopTimeoutMs;
};
