// platform/MemoryAdvice.h
// Advice to the system about how a large buffer of the caller's is backed. Implemented: huge pages
// through madvise on Linux (transparent huge pages, honoured when the system is set to "madvise"
// or "always"), backing pages ahead of their first write (Linux 5.14 and later), and how much
// freed memory glibc's heap keeps before giving it back and how many heaps it makes (mallopt). Advice only: contents and
// ownership do not change. Any thread.
#pragma once

#include <cstddef>

namespace platform {

// Asks for the 2 MiB pages lying wholly inside [start, start + bytes) to be backed by huge pages
// when they are first touched, so that filling a buffer of hundreds of megabytes takes one page
// fault per 2 MiB instead of one per 4 KiB. False when no whole huge page lies inside or the
// system declines; the buffer works the same either way.
bool AdviseHugePages(void* start, std::size_t bytes);

// Backs the pages lying wholly inside [start, start + bytes) now, in one call, so that a buffer
// about to be filled takes no page fault per 4 KiB page (a fault costs tens of microseconds on a
// virtual machine). False when no whole page lies inside or the system cannot; the buffer works
// the same either way.
bool PrefaultPages(void* start, std::size_t bytes);

// Lets the heap keep up to bytes of free memory at its top instead of handing it back to the
// system at every free, so that blocks freed and allocated again at a steady pace (the
// software OpenGL renderer does so at every draw call) is not unmapped and faulted in again page
// by page each time. Blocks below bytes come from the heap too, not mapped on their own: fixing
// the kept top stops glibc from raising that size by itself (it raises it to the size of each
// mapped block freed), and every upload's lists of some megabytes were then mapped, faulted in
// and unmapped afresh. Process-wide. False when the C library refuses.
bool KeepFreedHeapTop(std::size_t bytes);

// Lets at most count heaps (glibc's arenas) serve the program's threads, where glibc makes up to
// eight per processor as threads ask. Each heap reserves 64 MiB of address space: on eight
// processors the program's two hundred threads had reserved over a gigabyte of it, and under a
// 2 GB address-space limit no thread could then be started. Process-wide; call before threads
// start. False when the C library refuses.
bool LimitHeapCount(int count);

// Hands the free memory of every heap back to the system (malloc_trim), whatever KeepFreedHeapTop
// let the heap keep: after a burst of allocations that will not come again soon. Costs a walk of
// the heaps' free blocks. Process-wide.
void GiveBackFreedMemory();

}  // namespace platform
