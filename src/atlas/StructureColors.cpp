#include "atlas/StructureColors.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

StructureColorTable& StructureColors() {
  static StructureColorTable table;
  return table;
}

bool ParseStructureColors(std::istream& in, const std::string& source, StructureColorTable& table) {
  table = StructureColorTable();
  AtlasTableStream stream(in, source);
  int32_t unused = 0, count = 0;
  if (!stream.ReadInt32(unused) || !stream.ReadInt32(unused))
    return stream.Refuse("header", "cut short");
  if (!stream.ReadCount(count, 8, "record count")) return false;
  table.records.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    StructureColor record;
    if (!stream.ReadInt32(record.Uid))
      return stream.Refuse("record " + IntToString(i), "cut short");
    for (uint8_t& component : record.Color)
      if (!stream.ReadByte(component))
        return stream.Refuse("record " + IntToString(i), "cut short");
    table.byUid.emplace(record.Uid, record);
    table.records.push_back(record);
  }
  return true;
}

void LoadStructureColors(const std::string& path) {
  StructureColorTable& table = StructureColors();
  if (table.loaded) return;
  const std::string file = path.empty() ? AtlasDataPath("bocolors1.tss") : path;
  LogBegin("Bezier Object Colors: Initializing");
  std::ifstream in(file, std::ios::binary);
  if (in.is_open()) {
    StructureColorTable read;
    if (ParseStructureColors(in, file, read)) {
      read.loaded = true;
      table = std::move(read);
    }
  }
  LogEnd("Bezier Object Colors: Initializing");
}
