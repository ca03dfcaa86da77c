// core/ParallelFor.h
// Runs independent pieces of one job on several threads: the caller's thread and up to
// ParallelThreads() - 1 short-lived helpers take the next index in turn until all are done, so
// uneven pieces balance themselves; when no helper can be started, the caller's thread runs them
// all. Returns when every piece has run. The body must be safe to run for different indices at
// once. A body that throws (memory that runs out) ends the job: no piece starts after it, and once
// every helper has ended the first exception is thrown again on the caller's thread, so that no
// helper ends the program. Any thread.
#pragma once

#include <cstddef>
#include <functional>

// The number of threads a parallel job uses: the processors, at most 8.
std::size_t ParallelThreads();

void ParallelFor(std::size_t count, const std::function<void(std::size_t index)>& body);
