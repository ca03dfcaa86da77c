/*
 * Runs a derived class's Run on a std::thread and follows it through a RunState that owner and
 * worker share, so the outcome stays readable after the thread is given up. Start returns once the
 * worker has reported in, and then the object holds state and thread; Stop takes them out again
 * and joins or detaches. Detached runs are kept in let_go_, and StopForDestruction waits for them
 * along with the held one. guard_ covers what the object holds, and each state's mutex covers the
 * progress of one run.
 */
#include "core/CThread.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <new>
#include <string_view>
#include <system_error>

#include "core/Log.h"
#include "platform/CrashSignals.h"
#include "platform/Process.h"

// The worker and the owner each have a shared_ptr to it, so it outlives whichever lets go first.
// running is atomic because IsRunning reads it without taking this mutex.
struct CThread::RunState {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool finished = false;
  uint32_t exit_code = kStillActive;
  std::atomic<bool> running{false};

  bool WaitFinished(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return finished; });
  }
  void WaitFinished() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return finished; });
  }
  bool Finished() {
    std::lock_guard<std::mutex> lock(mutex);
    return finished;
  }
  // The exit code as the system would report it.
  uint32_t CurrentExitCode() {
    std::lock_guard<std::mutex> lock(mutex);
    return finished ? exit_code : kStillActive;
  }
};

// After Run returns, only the shared state is touched: the object may be gone by then.
void CThread::ThreadStart(CThread* self, std::shared_ptr<RunState> state, int32_t parameter) {
  platform::PrepareThreadForCrashReports();
  // Stored before started is signalled, so ThreadId is already right when Start returns.
  self->thread_id_.store(platform::CurrentThreadId());
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->running.store(true);
    state->started = true;
  }
  state->changed.notify_all();
  // Stands unless Run returns normally. Only bad_alloc is caught: any other exception leaving Run
  // would end the program through std::terminate.
  uint32_t code = kOutOfMemory;
  try {
    code = self->Run(parameter);
  } catch (const std::bad_alloc&) {
    // Memory that ran out ends this thread's work, never the program; said without memory.
    char id[16];
    // An int32_t takes at most 11 characters, so the 16 on the stack are enough.
    const auto written = std::to_chars(id, id + sizeof id, self->thread_id_.load());
    LogWithoutAllocating({"Thread ", std::string_view(id, static_cast<std::size_t>(written.ptr - id)),
                          " ran out of memory; its work has ended"});
  }
  {
    // Set under one lock, so whoever sees finished also sees the exit code.
    std::lock_guard<std::mutex> lock(state->mutex);
    state->running.store(false);
    state->exit_code = code;
    state->finished = true;
  }
  state->changed.notify_all();
}

uint32_t CThread::Start(int32_t parameter) {
  std::shared_ptr<RunState> old_state;
  std::thread old_thread;
  TakeThread(old_state, old_thread);
  if (old_state != nullptr) LetGo(std::move(old_state), old_thread);

  // Cleared before the new thread exists, so an earlier stop request does not end the new run at
  // once.
  stop_requested_.store(false);
  exit_code_.store(kNoExitCode);
  std::shared_ptr<RunState> state;
  std::thread thread;
  // Built in locals: if this fails, the object holds no thread and its exit code is kNoExitCode.
  try {
    state = std::make_shared<RunState>();
    thread = std::thread(&CThread::ThreadStart, this, state, parameter);
  } catch (const std::system_error& failure) {
    return static_cast<uint32_t>(failure.code().value());
  } catch (const std::bad_alloc&) {
    return static_cast<uint32_t>(ENOMEM);
  }
  {
    // Once Start returns, the thread has its id and counts as running.
    std::unique_lock<std::mutex> lock(state->mutex);
    state->changed.wait(lock, [&] { return state->started; });
  }
  std::lock_guard<std::mutex> lock(guard_);
  state_ = std::move(state);
  thread_ = std::move(thread);
  return 0;
}

// Moving leaves state_ null and thread_ not joinable. The caller can then wait or join without
// guard_, which keeps IsRunning from blocking meanwhile.
void CThread::TakeThread(std::shared_ptr<RunState>& state, std::thread& thread) {
  std::lock_guard<std::mutex> lock(guard_);
  state = std::move(state_);
  thread = std::move(thread_);
}

uint32_t CThread::Stop(bool terminate) {
  std::shared_ptr<RunState> state;
  std::thread thread;
  TakeThread(state, thread);
  if (state == nullptr) return exit_code_.load();

  // Sampled before any waiting: a run that ends 200 ms into the wait is joined, yet Stop returns
  // kStillActive.
  const uint32_t code = state->CurrentExitCode();
  exit_code_.store(code);
  // Run's result must differ from kStillActive, since the code alone tells here whether the run
  // has ended.
  bool ended = code != kStillActive;
  if (!ended && terminate) {
    stop_requested_.store(true);
    WakeForStop();
    ended = state->WaitFinished(stop_timeout_ms_);
  }
  if (ended)
    thread.join();
  else
    LetGo(std::move(state), thread);
  return code;
}

void CThread::LetGo(std::shared_ptr<RunState> state, std::thread& thread) {
  // Destroying a std::thread that is still joinable would call std::terminate.
  thread.detach();
  std::lock_guard<std::mutex> lock(guard_);
  // Ended runs are dropped first, so the list does not grow with every restart.
  let_go_.erase(std::remove_if(let_go_.begin(), let_go_.end(),
                               [](const auto& run) { return run->Finished(); }),
                let_go_.end());
  let_go_.push_back(std::move(state));
}

void CThread::StopForDestruction() {
  std::shared_ptr<RunState> state;
  std::thread thread;
  TakeThread(state, thread);
  std::vector<std::shared_ptr<RunState>> runs;
  {
    std::lock_guard<std::mutex> lock(guard_);
    runs.swap(let_go_);
  }
  if (state != nullptr) runs.push_back(state);
  const bool any_running =
      std::any_of(runs.begin(), runs.end(), [](const auto& run) { return !run->Finished(); });
  if (any_running) {
    stop_requested_.store(true);
    WakeForStop();
  }
  // Detached threads cannot be joined, so their states are waited on; only the held thread is
  // joined afterwards.
  for (const auto& run : runs) run->WaitFinished();
  if (thread.joinable()) thread.join();
}

uint32_t CThread::Wait(uint32_t milliseconds) {
  std::shared_ptr<RunState> state;
  {
    std::lock_guard<std::mutex> lock(guard_);
    // Copied, so the wait runs without guard_ and the state stays alive throughout.
    state = state_;
  }
  if (state == nullptr) return kWaitFailed;
  return state->WaitFinished(milliseconds) ? 0 : kWaitTimeout;
}

uint32_t CThread::ExitCode() {
  std::lock_guard<std::mutex> lock(guard_);
  // Takes the state's mutex inside guard_, as LetGo and HasUnfinishedRuns do. Keep that order; the
  // reverse could deadlock.
  if (state_ != nullptr) exit_code_.store(state_->CurrentExitCode());
  return exit_code_.load();
}

void CThread::RequestStop() {
  stop_requested_.store(true);
  WakeForStop();
}

bool CThread::HasUnfinishedRuns() const {
  std::lock_guard<std::mutex> lock(guard_);
  return std::any_of(let_go_.begin(), let_go_.end(), [](const auto& run) { return !run->Finished(); });
}

bool CThread::IsRunning() const {
  std::lock_guard<std::mutex> lock(guard_);
  // False once Run has ended, even though the thread is held until Stop, and false for a run that
  // was let go.
  return state_ != nullptr && state_->running.load();
}
