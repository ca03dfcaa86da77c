/*
 * Counts the live holds under a mutex: constructing a hold adds one, destroying it takes one off
 * and wakes the waiters, and WaitForBackgroundWork sleeps until the count is zero.
 */
#include "core/BackgroundWork.h"

#include <condition_variable>
#include <mutex>

namespace {
struct Holds {
  std::mutex mutex;
  std::condition_variable released;
  int count = 0;
};
Holds& TheHolds() {
  static Holds* const holds = new Holds;  // never released: workers may outlive static teardown
  return *holds;
}
}  // namespace

BackgroundWorkHold::BackgroundWorkHold() {
  Holds& holds = TheHolds();
  std::lock_guard<std::mutex> lock(holds.mutex);
  ++holds.count;
}

BackgroundWorkHold::~BackgroundWorkHold() {
  Holds& holds = TheHolds();
  {
    // Unlocked before the notification, so a woken waiter need not queue for the mutex.
    std::lock_guard<std::mutex> lock(holds.mutex);
    --holds.count;
  }
  holds.released.notify_all();
}

int BackgroundWorkCount() {
  Holds& holds = TheHolds();
  std::lock_guard<std::mutex> lock(holds.mutex);
  return holds.count;
}

void WaitForBackgroundWork() {
  Holds& holds = TheHolds();
  std::unique_lock<std::mutex> lock(holds.mutex);
  // Returns at once at zero; a wake-up with holds left goes back to sleep.
  holds.released.wait(lock, [&] { return holds.count == 0; });
}
