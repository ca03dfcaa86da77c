// tools/StructureNameFixture.h
// A structure-name table built in memory from rows (UID, searchable, name, synonyms), for the
// search tests. Install() makes it the program's table and binds every entry to its registry state
// (as loading the table file does); the destructor empties the table and the registry again.
// Test thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atlas/ObjectStateRegistry.h"
#include "atlas/StructureNames.h"

struct NameRow {
  int32_t uid;
  bool searchable;
  std::string name;
  std::vector<std::string> synonyms;
};

inline StructureNameTable MakeNameTable(const std::vector<NameRow>& rows) {
  StructureNameTable table;
  for (const NameRow& row : rows) {
    auto entry = std::make_unique<NameEntry>();
    entry->Uid = row.uid;
    entry->Flag = row.searchable ? 1 : 0;
    entry->Name = row.name;
    entry->SearchName = row.name;
    entry->AlternativeNames = row.synonyms;
    table.byUid.emplace(row.uid, entry.get());
    table.entries.push_back(std::move(entry));
  }
  return table;
}

class ScopedNameTable {
 public:
  explicit ScopedNameTable(const std::vector<NameRow>& rows) {
    ObjectStateRegistry::Reset();
    StructureNames() = MakeNameTable(rows);
    LoadStructureNames("/nonexistent/snames2.tss");  // the table is there already: binds only
  }
  ~ScopedNameTable() {
    StructureNames() = StructureNameTable();
    ObjectStateRegistry::Reset();
  }
  ScopedNameTable(const ScopedNameTable&) = delete;
  ScopedNameTable& operator=(const ScopedNameTable&) = delete;

  ObjectState& State(int32_t uid) const { return *ObjectStateRegistry::GetOrCreate(uid); }
};
