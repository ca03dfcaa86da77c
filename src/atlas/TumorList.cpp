#include "atlas/TumorList.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {
constexpr uint64_t kSmallestRecord = 1 + 1 + 4 + 4 * 8 + 4 + 4 + 1 + 1 + 4;
}

std::vector<std::shared_ptr<TumorRecord>>& TheTumorList() {
  static std::vector<std::shared_ptr<TumorRecord>> list;
  return list;
}

int32_t& TumorListIndex() {
  static int32_t index = 0;
  return index;
}

bool ParseTumorList(std::istream& in, const std::string& source,
                    std::vector<std::shared_ptr<TumorRecord>>& list) {
  list.clear();
  AtlasTableStream stream(in, source);
  int32_t count = 0;
  if (!stream.ReadCount(count, kSmallestRecord, "record count")) return false;
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = "record " + IntToString(i);
    auto tumor = std::make_shared<TumorRecord>();
    int32_t pairs = 0;
    if (!stream.ReadByte(tumor->forMale) || !stream.ReadByte(tumor->forFemale) ||
        !stream.ReadInt32(tumor->bodyArea))
      return stream.Refuse(record, "cut short");
    for (std::string* text :
         {&tumor->siteName, &tumor->cellType, &tumor->tCategory, &tumor->nCategory})
      if (!stream.ReadString(*text, record)) return false;
    if (!stream.ReadInt32(tumor->firstValue) || !stream.ReadInt32(tumor->secondValue) ||
        !stream.ReadByte(tumor->midline) || !stream.ReadByte(tumor->flag))
      return stream.Refuse(record, "cut short");
    if (!stream.ReadCount(pairs, 8, record + " pair count")) return false;
    if (!stream.ReadBlock(tumor->pairs, static_cast<uint32_t>(pairs) * 8))
      return stream.Refuse(record, "cut short");
    list.push_back(std::move(tumor));
  }
  return true;
}

void LoadTumorList(const std::string& path) {
  const std::string file = path.empty() ? AtlasDataPath("tumors.tss") : path;
  LogBegin("Initializing: Basic Load");
  std::ifstream in(file, std::ios::binary);
  std::vector<std::shared_ptr<TumorRecord>> list;
  if (!in.is_open() || !ParseTumorList(in, file, list)) list.clear();
  TheTumorList() = std::move(list);
  TumorListIndex() = 0;
  LogEnd("Initializing: Basic Load");
}
