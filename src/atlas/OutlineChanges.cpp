/*
 * Keeps one counter for the whole program, starting at zero.
 */
#include "atlas/OutlineChanges.h"

namespace {
int64_t& ChangeCount() {
  static int64_t count = 0;
  return count;
}
}  // namespace

int64_t OutlineChangeCount() { return ChangeCount(); }
void CountOutlineChange() { ++ChangeCount(); }
