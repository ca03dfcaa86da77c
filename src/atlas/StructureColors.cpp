/*
 * Reads UID and colour records into one table shared by the whole process. LoadStructureColors
 * parses into a local table and moves it over the shared one only after success, so a refused file
 * never leaves half a table there. The list and the map are filled from the same records.
 */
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
  if (!stream.ReadInt32(unused) || !stream.ReadInt32(unused) ||
      !stream.ReadCount(count, "record count"))
    return stream.StopAt("header", 0);
  // A record takes 8 bytes: 4 for the UID and 4 for the colour's components.
  table.records.reserve(stream.RoomFor(count, 8));
  for (int32_t i = 0; i < count; ++i) {
    StructureColor record;
    bool read = stream.ReadInt32(record.Uid);
    for (uint8_t& component : record.Color) read = read && stream.ReadByte(component);
    if (!read) return stream.StopAt("record " + IntToString(i), table.records.size());
    // emplace leaves an existing key alone, so of two records for UID 5 the map keeps the first.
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
