/*
 * Builds a three-level tree of structures as a flat list and serialises it record by record. Depth
 * is carried by the level number and the order alone, each parent coming before its children, so
 * the records must not be sorted.
 */
#include "atlasgen/InfoTableWriter.h"

#include <algorithm>

#include "atlasgen/AtlasWriter.h"

namespace atlasgen {

namespace {
// Must stay a multiple of kSubGroupSize: sub / kSubGroupSize numbers the groups across the whole
// table, and sizes 50 and 20 would give the groups starting at 40 and 50 the same UID.
constexpr int32_t kTopGroupSize = 50;
constexpr int32_t kSubGroupSize = 10;

std::string RangeText(const std::string& what, int32_t first, int32_t last) {
  return what + " " + std::to_string(first) + "-" + std::to_string(last);
}
}  // namespace

std::vector<InfoTableRecord> DemoHierarchy(int32_t structures) {
  std::vector<InfoTableRecord> records;
  for (int32_t top = 0; top < structures; top += kTopGroupSize) {
    // Inclusive end, cut at the last structure: with 57 structures the second region is 50-56, UID
    // 6000001, and holds the one group 50-56, UID 6100005.
    const int32_t top_end = std::min(top + kTopGroupSize, structures) - 1;
    records.push_back(
        {0, kFirstTopGroupUid + top / kTopGroupSize, RangeText("Region", top, top_end)});
    for (int32_t sub = top; sub <= top_end; sub += kSubGroupSize) {
      const int32_t sub_end = std::min(sub + kSubGroupSize - 1, top_end);
      records.push_back(
          {1, kFirstSubGroupUid + sub / kSubGroupSize, RangeText("Group", sub, sub_end)});
      for (int32_t s = sub; s <= sub_end; ++s)
        records.push_back({2, kFirstStructureUid + s, "Structure " + std::to_string(s)});
    }
  }
  return records;
}

void WriteInfoTable(const std::string& path, const std::vector<InfoTableRecord>& records) {
  std::vector<uint8_t> body;
  for (const InfoTableRecord& record : records) {
    PutInt32(body, record.level);
    PutInt32(body, record.uid);
    PutString(body, record.text);
  }
  WriteTable(path, body);
}

}  // namespace atlasgen
