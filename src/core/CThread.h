// core/CThread.h
// One long-lived worker thread (the server client threads, the update thread derive from it and
// supply Run): start it, ask whether it runs and how it ended, wait for it with a time-out, stop
// it. A thread cannot be ended by force safely, so stopping is cooperative: Stop(true) raises the
// stop flag, calls WakeForStop so that a Run blocked on a socket or semaphore can return, waits up
// to the stop time-out and then lets a thread that still runs go on alone (detached). So Run must
// return soon after StopRequested() turns true.
// Destruction is safe by construction: a class derived from CThread stays abstract, and the only
// objects made are StopOnDestroy<Derived>, whose destructor runs before Derived's members go. It
// raises the stop flag, wakes Run and waits until every Run started on the object has returned,
// also runs let go by Stop or by a new Start, so no thread ever runs on a destroyed object.
// Start, Stop, Wait and ExitCode belong to the owner's thread; IsRunning may be read by any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CThread {
 public:
  static constexpr uint32_t kStillActive = 259;       // exit code of a thread that still runs
  static constexpr uint32_t kWaitTimeout = 258;       // Wait: the thread did not end in time
  static constexpr uint32_t kWaitFailed = 0xFFFFFFFF;  // Wait: no thread is held
  static constexpr uint32_t kNoExitCode = 0xFFFFFFFF;  // exit code before any is known
  static constexpr uint32_t kOutOfMemory = 8;          // Run ended on memory that ran out (logged)
  static constexpr uint32_t kDefaultStopTimeoutMs = 5000;

  template <class Derived>
  class StopOnDestroy;

  CThread() = default;
  virtual ~CThread() = default;  // StopOnDestroy has ended every run by now
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // Starts a new thread running Run(parameter); 0, or the system's error code when no thread could
  // be made. A thread still held from an earlier start is let go on alone (and still waited for
  // when the object is destroyed).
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
  // Raises the stop flag and wakes Run without waiting; a later Stop(true) then only waits. Lets
  // an owner ask many threads at once and wait for them within one time-out.
  void RequestStop();
  // True while a run that Stop or Start let go on alone has not returned; destroying the object
  // would then wait for it.
  bool HasUnfinishedRuns() const;
  // The system id of the thread started last; 0 before the first start.
  int32_t ThreadId() const { return thread_id_.load(); }
  void SetStopTimeout(uint32_t milliseconds) { stop_timeout_ms_ = milliseconds; }

 protected:
  // The thread's work; its result becomes the exit code, kOutOfMemory when it throws
  // std::bad_alloc. Runs on the worker thread.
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
  // Detaches a thread that may still run; its run is remembered until it has ended.
  void LetGo(std::shared_ptr<RunState> state, std::thread& thread);
  // For StopOnDestroy: stops, wakes and waits, without a time-out, for every run on the object.
  void StopForDestruction();
  // Pure, so that every class derived from CThread is abstract; only StopOnDestroy overrides it.
  virtual void MadeAsStopOnDestroy() = 0;

  mutable std::mutex guard_;         // guards state_, thread_ and let_go_
  std::shared_ptr<RunState> state_;  // of the held thread; empty when none is held
  std::thread thread_;
  std::vector<std::shared_ptr<RunState>> let_go_;  // detached runs that had not ended
  std::atomic<bool> stop_requested_{false};
  std::atomic<int32_t> thread_id_{0};
  std::atomic<uint32_t> exit_code_{kNoExitCode};
  uint32_t stop_timeout_ms_ = kDefaultStopTimeoutMs;
};

// The object of a worker class: CThread-derived Derived, final, stopping its thread before
// Derived's members and WakeForStop go. Constructed with Derived's constructor arguments.
template <class Derived>
class CThread::StopOnDestroy final : public Derived {
 public:
  using Derived::Derived;
  ~StopOnDestroy() override { this->CThread::StopForDestruction(); }

 private:
  void MadeAsStopOnDestroy() override {}
};
