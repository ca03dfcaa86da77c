// atlasgen/InfoTableWriter.h
// The info panel's structure hierarchy of a body area ("Viewer/Zodu/pallisform<n>.tss"): a
// scrambled table of records (int32 level, int32 UID, string record), written in tree order.
// The demo hierarchy groups the atlas's structures: groups of 50 at level 0, groups of 10 below
// them at level 1, and the structures (UID kFirstStructureUid + s, named as in the names table) at
// level 2. Main thread (the descrambler is process-wide).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace atlasgen {

struct InfoTableRecord {
  int32_t level = 0;
  int32_t uid = 0;
  std::string text;
};

// UIDs of the demo hierarchy's group rows (no outlines of their own, no names-table entry).
constexpr int32_t kFirstTopGroupUid = 6000000;
constexpr int32_t kFirstSubGroupUid = 6100000;

std::vector<InfoTableRecord> DemoHierarchy(int32_t structures);
void WriteInfoTable(const std::string& path, const std::vector<InfoTableRecord>& records);

}  // namespace atlasgen
