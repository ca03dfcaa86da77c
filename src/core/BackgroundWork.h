// core/BackgroundWork.h
// Work on detached threads that the program must not end under (a registration holding the scan
// volumes and a GL context on the window): such a thread keeps a hold while it runs, and shutdown
// waits until every hold is released. Any thread.
#pragma once

#include <memory>

class BackgroundWorkHold {
 public:
  BackgroundWorkHold();
  ~BackgroundWorkHold();
  BackgroundWorkHold(const BackgroundWorkHold&) = delete;
  BackgroundWorkHold& operator=(const BackgroundWorkHold&) = delete;
};

// A hold to give to a worker (shared, so that it fits a copyable call).
inline std::shared_ptr<BackgroundWorkHold> HoldBackgroundWork() {
  return std::make_shared<BackgroundWorkHold>();
}
// The number of holds alive.
int BackgroundWorkCount();
// Returns once no hold is alive. Never call it while holding one.
void WaitForBackgroundWork();
