// viewer/shell/standins/TumorList.h
// Stand-in for the atlas scene's tumour list until it lands: nothing loads tumors.tss yet, so the
// list stays empty and every index points outside it. An entry holds the four texts the case flow
// shows. Replaced (and this file removed) when the tumour list lands. GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TumorListEntry {
  std::string siteName;
  std::string cellType;
  std::string tCategory;
  std::string nCategory;
};

// The program-wide tumour list; an entry may be absent (null).
std::vector<std::shared_ptr<TumorListEntry>>& TheTumorList();
// The chosen tumour's index in the list: 0 at start and on Home; the body-area selection form sets it.
int32_t& TumorListIndex();
