#include "atlasgen/LogicTableWriter.h"

#include <filesystem>
#include <fstream>

namespace atlasgen {

namespace {
void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
}  // namespace

std::vector<LogicTableRecord> DemoLogicRecords() {
  // With the saved scene of area 5 (1003, 1005, 1010, 1013, 1016, 1023 shown) all but the last
  // hold.
  return {{70001, "1005 IMPLIES 1010"},
          {70002, "1003 AND 1013 IMPLIES 1023"},
          {70003, "1005 EQUALS 1016"},
          {70004, "NOT (1000 OR 1001) IMPLIES 1002"},
          {70005, "70010 IMPLIES (1020 AND NOT 1021)"},
          {70010, "1010 OR 1016"},
          {70006, "(1003 OR 1013)\r\nAND 1010 IMPLIES 1033 OR 1043"},
          {70007, "1040 EQUALS 1050 AND 1060"}};
}

std::vector<uint8_t> LogicTableBytes(const std::vector<LogicTableRecord>& records) {
  std::vector<uint8_t> bytes;
  PutLittleEndian(bytes, records.size(), 4);
  for (const LogicTableRecord& record : records) {
    PutLittleEndian(bytes, static_cast<uint64_t>(record.key), 8);
    PutLittleEndian(bytes, record.text.size() + 1, 4);
    PutLittleEndian(bytes, record.text.size(), 4);
    bytes.insert(bytes.end(), record.text.begin(), record.text.end());
    bytes.push_back(0);
  }
  return bytes;
}

void WriteLogicTable(const std::string& path, const std::vector<LogicTableRecord>& records) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::vector<uint8_t> bytes = LogicTableBytes(records);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace atlasgen
