// core/NothrowAllocationFailures.h
// Counts, per thread, the allocations by `new (std::nothrow)` that found no memory. The DICOM
// library allocates its large buffers so and reports a null buffer as invalid data, in the same
// words as damage; this count tells the two apart. The program replaces the non-throwing global
// operator new to count (C++ allows a program to replace it); it otherwise behaves as the
// standard one. Any thread; each reads its own count.
#pragma once

#include <cstdint>

// How many non-throwing allocations have failed on the calling thread since it started.
uint64_t NothrowAllocationFailures();
