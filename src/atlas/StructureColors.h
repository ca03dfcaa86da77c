// atlas/StructureColors.h
// The structure colour table (bocolors1.tss): a colour per structure UID that overrides its
// layer's colour. Loaded once per process; a missing or refused file leaves it unloaded and empty,
// so a later call tries again. GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "atlas/CurrentDrawSettings.h"

struct StructureColor {
  int32_t Uid = -1;
  Rgba Color = {255, 255, 255, 255};
};

struct StructureColorTable {
  std::map<int32_t, StructureColor> byUid;  // the first record of a UID
  std::vector<StructureColor> records;      // file order, duplicates kept
  bool loaded = false;
};

StructureColorTable& StructureColors();
void LoadStructureColors(const std::string& path = "");  // "" means the atlas folder's file
// The table from a stream; false (table empty) when the file is refused.
bool ParseStructureColors(std::istream& in, const std::string& source, StructureColorTable& table);
