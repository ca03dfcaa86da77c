// atlasgen/LogicTableWriter.h
// The atlas's logic statements ("Viewer/Zodu/I.tss"), stored plain: int32 count, then per record
// an int64 key and the text as a length-prefixed string (uint32 length + 1, uint32 length, the
// text, a zero byte), little-endian. The demo table speaks of the synthetic area's structures
// (UID 5000000 + s) and holds definitions, negations, a multi-line record and a statement that
// holds with nothing shown. Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace atlasgen {

struct LogicTableRecord {
  int64_t key = 0;
  std::string text;
};

std::vector<LogicTableRecord> DemoLogicRecords();
std::vector<uint8_t> LogicTableBytes(const std::vector<LogicTableRecord>& records);
void WriteLogicTable(const std::string& path, const std::vector<LogicTableRecord>& records);

}  // namespace atlasgen
