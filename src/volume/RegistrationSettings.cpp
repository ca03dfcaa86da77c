/*
 * Holds the process-wide settings for registration metrics in two atomics, so they can be set on
 * one thread and read on another without a lock. The work-unit count is worked out at each
 * request, not when the setting is stored.
 */
#include "volume/RegistrationSettings.h"

#include <algorithm>
#include <atomic>

#include <itkMultiThreaderBase.h>

#include "core/ProgramSettings.h"
#include "platform/ProcessEnvironment.h"

namespace {
std::atomic<int64_t> g_threads{settings::kRegistrationThreads.defaultInteger};
std::atomic<uint32_t> g_sample_limit{0};
}  // namespace

bool SetRegistrationThreads(int64_t threads) {
  if (!CheckInteger(settings::kRegistrationThreads, threads).accepted) return false;
  g_threads.store(threads);
  return true;
}

void SetRegistrationSampleLimit(uint32_t samples) { g_sample_limit.store(samples); }

uint32_t RegistrationSampleLimit() { return g_sample_limit.load(); }

uint32_t RegistrationWorkUnits() {
  const int64_t wanted = g_threads.load();
  // Signed 64-bit arithmetic keeps the subtraction from wrapping: 8 processors give 15, and a
  // count of 0 would give -1, which the last line raises to 1.
  const int64_t count = wanted > 0 ? wanted : 2 * int64_t{platform::ProcessorCount()} - 1;
  const int64_t cap = itk::MultiThreaderBase::GetGlobalMaximumNumberOfThreads();
  return static_cast<uint32_t>(std::max<int64_t>(1, std::min(count, cap)));
}
