/*
 * Keeps the program-wide tumour list and, separately, the chosen index, so changing the list
 * leaves the index as it was.
 */
#include "viewer/shell/standins/TumorList.h"

std::vector<std::shared_ptr<TumorListEntry>>& TheTumorList() {
  static std::vector<std::shared_ptr<TumorListEntry>> list;
  return list;
}

int32_t& TumorListIndex() {
  static int32_t index = 0;
  return index;
}
