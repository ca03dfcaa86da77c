// core/RandomSource.h
// The program's source of random numbers for things that only need to look varied (new segment
// colours, where a tube's rings start). It is the C library's rand() unless a test puts a
// predictable source in its place. Any thread may draw; replace it only while nothing draws.
#pragma once

#include <functional>

using RandomSource = std::function<int()>;

// The source in use; assign to replace it, ResetRandomSource to go back to rand().
RandomSource& ProgramRandomSource();
void ResetRandomSource();
// One number from the source in use (0 .. RAND_MAX for rand()).
int NextRandom();
