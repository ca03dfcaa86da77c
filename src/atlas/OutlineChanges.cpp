#include "atlas/OutlineChanges.h"

namespace {
int64_t& Count() {
  static int64_t count = 0;
  return count;
}
}  // namespace

int64_t OutlineChangeCount() { return Count(); }
void CountOutlineChange() { ++Count(); }
