/*
 * Routes the program's plain operator new and delete through malloc and free, with a per-thread
 * flag that, once set, is not cleared again.
 */
#include "failing_allocations.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_failing = false;

void* Allocate(std::size_t size) {
  if (t_failing) throw std::bad_alloc();
  // malloc(0) may return null, which would pass for exhausted memory, so a request for 0 bytes
  // asks for 1.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
}  // namespace

void FailEveryAllocationOnThisThread() { t_failing = true; }

// Every plain form, each pair on malloc and free, so that the address checker sees matching pairs.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
