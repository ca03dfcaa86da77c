/*
 * Reads tumour records and replaces the program-wide list with them. LoadTumorList parses into a
 * local list, moves it over the shared one and resets the chosen index, which would otherwise
 * refer to a place in the old list. Records are held by shared pointers, so one still held
 * elsewhere outlives the replacement.
 */
#include "atlas/TumorList.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {
// The size of a record with four empty texts and no pairs, 52 bytes, its terms in the order
// ReadTumor reads the fields.
constexpr uint64_t kSmallestTumorRecord = 1 + 1 + 4 + 4 * 8 + 4 + 4 + 1 + 1 + 4;
}

std::vector<std::shared_ptr<TumorRecord>>& TheTumorList() {
  static std::vector<std::shared_ptr<TumorRecord>> list;
  return list;
}

int32_t& TumorListIndex() {
  static int32_t index = 0;
  return index;
}

namespace {
// One tumour record; false at a cut or on damage.
bool ReadTumor(AtlasTableStream& stream, const std::string& record, TumorRecord& tumor) {
  int32_t pairs = 0;
  if (!stream.ReadByte(tumor.forMale) || !stream.ReadByte(tumor.forFemale) ||
      !stream.ReadInt32(tumor.bodyArea))
    return false;
  for (std::string* text : {&tumor.siteName, &tumor.cellType, &tumor.tCategory, &tumor.nCategory})
    if (!stream.ReadString(*text, record)) return false;
  if (!stream.ReadInt32(tumor.firstValue) || !stream.ReadInt32(tumor.secondValue) ||
      !stream.ReadByte(tumor.midline) || !stream.ReadByte(tumor.flag) ||
      !stream.ReadCount(pairs, record + " pair count"))
    return false;
  // A pair count beyond the bytes left is a cut: read as one block, it would size the block first.
  if (static_cast<uint64_t>(pairs) * 8 > stream.Left()) return false;
  // The pairs stay raw bytes: a count of 3 reads one block of 24.
  return stream.ReadBlock(tumor.pairs, static_cast<uint32_t>(pairs) * 8);
}
}  // namespace

bool ParseTumorList(std::istream& in, const std::string& source,
                    std::vector<std::shared_ptr<TumorRecord>>& list) {
  list.clear();
  AtlasTableStream stream(in, source);
  int32_t count = 0;
  if (!stream.ReadCount(count, "record count")) return stream.StopAt("record count", 0);
  list.reserve(stream.RoomFor(count, kSmallestTumorRecord));
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = "record " + IntToString(i);
    auto tumor = std::make_shared<TumorRecord>();
    if (!ReadTumor(stream, record, *tumor)) {
      // The record that failed was never added, so a true answer from StopAt keeps just the whole
      // records before it.
      if (stream.StopAt(record, list.size())) return true;
      list.clear();
      return false;
    }
    list.push_back(std::move(tumor));
  }
  return true;
}

void LoadTumorList(const std::string& path) {
  const std::string file = path.empty() ? AtlasDataPath("tumors.tss") : path;
  LogBegin("Initializing: Basic Load");
  std::ifstream in(file, std::ios::binary);
  std::vector<std::shared_ptr<TumorRecord>> list;
  // A file that cannot be opened also empties the shared list, whatever an earlier load put there.
  if (!in.is_open() || !ParseTumorList(in, file, list)) list.clear();
  TheTumorList() = std::move(list);
  TumorListIndex() = 0;
  LogEnd("Initializing: Basic Load");
}
