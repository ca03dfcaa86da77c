/*
 * Turns address ranges into whole-page ranges for madvise and sets glibc heap limits through
 * mallopt, with refusals reported as false wherever a result is returned.
 */
#include "platform/MemoryAdvice.h"

#include <malloc.h>
#include <sys/mman.h>

#include <climits>
#include <cstdint>

#include <unistd.h>

namespace platform {

bool AdviseHugePages(void* start, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  // Ruling out wrap-around of begin + bytes also keeps the rounding up below from wrapping, as
  // bytes is at least one huge page here.
  if (bytes < kHugePage || begin > UINTPTR_MAX - bytes) return false;
  // Start rounds up and end rounds down: 5 MiB from 0x300000 gives 0x400000 to 0x800000, two huge
  // pages.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last <= first) return false;
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE) == 0;
}

bool PrefaultPages(void* start, std::size_t bytes) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  if (begin > UINTPTR_MAX - bytes) return false;
  const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
  const std::uintptr_t last = (begin + bytes) & ~(page - 1);
  if (last <= first) return false;
  return madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0;
}

bool KeepFreedHeapTop(std::size_t bytes) {
  // mallopt takes an int, so a larger size would be changed by the cast.
  if (bytes > static_cast<std::size_t>(INT_MAX)) return false;
  return mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes)) == 1 &&
         mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)) == 1;
}

bool LimitHeapCount(int count) { return count > 0 && mallopt(M_ARENA_MAX, count) == 1; }

void GiveBackFreedMemory() { malloc_trim(0); }

}  // namespace platform
