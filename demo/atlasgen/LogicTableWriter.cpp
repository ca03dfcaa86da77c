/*
 * Lays out logic statements as a flat byte table, a count followed by variable-length records, and
 * hands the bytes to the output writer. The integers all pass through one helper, so the layout
 * does not depend on the machine's byte order.
 */
#include "atlasgen/LogicTableWriter.h"

#include "atlasgen/OutputFile.h"

namespace atlasgen {

namespace {
// Emits the low byte first and drops whatever lies above the given width: 19 in 4 bytes becomes
// 19, 0, 0, 0.
void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace

std::vector<LogicTableRecord> DemoLogicRecords() {
  // With the saved scene of area 5 (5000003, 5000005, 5000010, 5000013, 5000016, 5000023 shown)
  // all but the last hold.
  return {{70001, "5000005 IMPLIES 5000010"},
          {70002, "5000003 AND 5000013 IMPLIES 5000023"},
          {70003, "5000005 EQUALS 5000016"},
          {70004, "NOT (5000000 OR 5000001) IMPLIES 5000002"},
          {70005, "70010 IMPLIES (5000020 AND NOT 5000021)"},
          {70010, "5000010 OR 5000016"},
          {70006, "(5000003 OR 5000013)\r\nAND 5000010 IMPLIES 5000033 OR 5000043"},
          {70007, "5000040 EQUALS 5000050 AND 5000060"}};
}

std::vector<uint8_t> LogicTableBytes(const std::vector<LogicTableRecord>& records) {
  std::vector<uint8_t> bytes;
  PutLittleEndian(bytes, records.size(), 4);
  for (const LogicTableRecord& record : records) {
    PutLittleEndian(bytes, static_cast<uint64_t>(record.key), 8);
    // The first length counts the closing zero byte, the second does not: "5000010 OR 5000016"
    // gives 19 and 18, and its record takes 8 + 4 + 4 + 18 + 1 = 35 bytes.
    PutLittleEndian(bytes, record.text.size() + 1, 4);
    PutLittleEndian(bytes, record.text.size(), 4);
    bytes.insert(bytes.end(), record.text.begin(), record.text.end());
    bytes.push_back(0);
  }
  return bytes;
}

void WriteLogicTable(const std::string& path, const std::vector<LogicTableRecord>& records) {
  WriteOutputFile(path, LogicTableBytes(records));
}

}  // namespace atlasgen
