/*
 * Keeps the source in one static function object; assigning through its reference redirects
 * NextRandom.
 */
#include "core/RandomSource.h"

#include <cstdlib>

RandomSource& ProgramRandomSource() {
  static RandomSource source = [] { return std::rand(); };
  return source;
}

void ResetRandomSource() {
  ProgramRandomSource() = [] { return std::rand(); };
}

int NextRandom() { return ProgramRandomSource()(); }
