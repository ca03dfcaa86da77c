/*
 * Loads the logic table into the program-wide engine, normally on a detached thread. The file is
 * read into raw records under a lock, then a copy of them is parsed and resolved without it. The
 * loaded flag is set last, because readers use the engine without a lock once they see it.
 */
#include "logic/LogicTable.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "core/FileHelpers.h"
#include "core/LazyLock.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "logic/Intelligence.h"

namespace {
// Room reserved up front at most; a larger count grows the table as records arrive.
constexpr int32_t kMaxReservedRecords = 1 << 16;

LazyLock LogicTableLock;  // guards the raw record table; never destroyed
std::vector<LogicRecord>& RawRecords() {
  static auto* records = new std::vector<LogicRecord>();  // lives for the run: detached loader
  return *records;
}
std::atomic<bool> LogicTableLoaded{false};

template <typename T>
bool ReadLittleEndian(std::istream& in, T& value) {
  unsigned char bytes[sizeof(T)];
  if (!in.read(reinterpret_cast<char*>(bytes), sizeof(T))) return false;
  uint64_t bits = 0;
  // The lowest byte comes first whatever the machine's own order: 01 02 00 00 gives 513.
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  value = static_cast<T>(bits);
  return true;
}
}  // namespace

bool ReadLogicTable(const std::string& path) {
  if (path.empty()) return false;
  ScopedLock hold(LogicTableLock);
  std::vector<LogicRecord>& records = RawRecords();
  // Cleared before the file is opened, so that a failed open leaves no records and LoadLogicTable
  // stops there.
  records.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  int32_t count = 0;
  ReadLittleEndian(in, count);
  // The count comes from the file: a negative one would turn into a huge size, and a large one
  // reserves no more than 65536 records.
  records.reserve(static_cast<std::size_t>(std::clamp(count, 0, kMaxReservedRecords)));
  for (int32_t i = 0; i < count; ++i) {
    LogicRecord record;
    if (!ReadLittleEndian(in, record.Key)) break;
    ReadLengthPrefixedString(in, record.SourceText);
    if (!in) break;  // a text cut short would parse as a different statement
    records.push_back(std::move(record));
  }
  return true;
}

std::vector<LogicRecord> LogicTableRecords() {
  ScopedLock hold(LogicTableLock);
  return RawRecords();
}

void LoadLogicTable() {
  std::shared_ptr<Intelligence> engine = Intelligence::Instance();
  ReadLogicTable(BaseFolder() + "/Viewer/Zodu/I.tss");
  const std::vector<LogicRecord> records = LogicTableRecords();
  if (records.empty()) return;
  for (const LogicRecord& record : records)
    ParseLogicRecord(*engine, record.Key, record.SourceText);
  // Runs after every record is parsed, since definitions are looked up by key.
  engine->ResolveAll();
  engine.reset();
  LogicTableLoaded.store(true, std::memory_order_release);
}

void StartLogicTableLoad() {
  static std::atomic<bool> started{false};
  // exchange returns the old value, so just one caller goes on even when several race.
  if (started.exchange(true)) return;
  const auto load = [] {
    // An exception that left the thread's function would end the program. When memory runs out,
    // the flag stays false.
    try {
      LoadLogicTable();
    } catch (const std::bad_alloc&) {
      LogWithoutAllocating({"The logic table (Viewer/Zodu/I.tss) is not loaded: memory ran out"});
    }
  };
  try {
    std::thread(load).detach();
  } catch (const std::exception& failure) {
    // No thread to spare: the caller waits for the table instead.
    LogWithoutAllocating(
        {"The logic table loads on the GUI thread: no thread can be started for it (", failure.what(), ")"});
    // Runs to its end on the calling thread, so here StartLogicTableLoad returns only after the
    // attempt.
    load();
  }
}

bool IsLogicTableLoaded() { return LogicTableLoaded.load(std::memory_order_acquire); }
