// logic/LogicTable.h
// The atlas's logic table, "Viewer/Zodu/I.tss" under the base folder, stored plain: int32 count,
// then per record an int64 key and a length-prefixed text, little-endian. Loaded once, on a
// detached worker thread, into the program-wide engine (Intelligence::Instance).
// Threads: the raw record table is guarded by its own lock and used by the loader only. The parsed
// statements are published by the loaded flag, set last with release semantics: a thread that
// reads IsLogicTableLoaded() true may evaluate the engine without a lock; no thread may touch the
// engine before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LogicRecord {
  int64_t Key = 0;
  std::string SourceText;
};

// Reads the file into the raw record table; false for an empty path or a file that cannot be
// opened. Reading stops at the end of the file (a count above the records present reads those
// present).
bool ReadLogicTable(const std::string& path);
// A copy of the raw record table, taken under its lock.
std::vector<LogicRecord> LogicTableRecords();

// The loader's body: reads the table, parses every record into the engine, resolves the
// definitions, then publishes. Without any record the table stays unpublished for the run.
void LoadLogicTable();
// Starts LoadLogicTable once per process on a detached thread; later calls do nothing.
void StartLogicTableLoad();
// Whether the engine holds the loaded table (acquire: the statements are then visible).
bool IsLogicTableLoaded();
