// atlas/StructureNames.h
// The structure-name table (snames2.tss): display, search and further names per UID. Read once;
// every load call binds the entries to their states again. GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "atlas/NameEntry.h"

struct StructureNameTable {
  std::vector<std::unique_ptr<NameEntry>> entries;  // file order
  std::map<int32_t, NameEntry*> byUid;
};

StructureNameTable& StructureNames();
void LoadStructureNames(const std::string& path = "");
bool ParseStructureNames(std::istream& in, const std::string& source, StructureNameTable& table);
// The display name and the web-search name of a UID; "" without an entry.
std::string LookupStructureName(int32_t uid);
std::string LookupStructureSearchName(int32_t uid);
