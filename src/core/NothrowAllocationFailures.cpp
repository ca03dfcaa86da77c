#include "core/NothrowAllocationFailures.h"

#include <new>

namespace {
thread_local uint64_t t_failures = 0;
}  // namespace

uint64_t NothrowAllocationFailures() { return t_failures; }

// As the standard ones: the throwing form, its failure turned into a null pointer, here counted.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    ++t_failures;
    return nullptr;
  }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new[](size);
  } catch (const std::bad_alloc&) {
    ++t_failures;
    return nullptr;
  }
}
