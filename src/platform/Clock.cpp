/*
 * Serves monotonic milliseconds from the steady clock, or from a registered fake that all callers
 * share through one atomic pointer.
 */
#include "platform/Clock.h"

#include <chrono>

namespace platform {
namespace {
std::atomic<ScopedFakeClock*> g_fakeClock{nullptr};
}

int64_t MonotonicMilliseconds() {
  if (const ScopedFakeClock* fake = g_fakeClock.load()) return fake->Now();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ScopedFakeClock::ScopedFakeClock(int64_t start_ms) : now_(start_ms) { g_fakeClock.store(this); }
// Goes back to the real clock, not to an earlier fake, so fakes do not nest.
ScopedFakeClock::~ScopedFakeClock() { g_fakeClock.store(nullptr); }
void ScopedFakeClock::Set(int64_t ms) { now_.store(ms); }
void ScopedFakeClock::Advance(int64_t ms) { now_.fetch_add(ms); }
int64_t ScopedFakeClock::Now() const { return now_.load(); }

}  // namespace platform
