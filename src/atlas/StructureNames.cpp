#include "atlas/StructureNames.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/FileHelpers.h"
#include "core/StringHelpers.h"

namespace {
constexpr uint64_t kSmallestEntry = 4 + 1 + 8 + 8 + 4;  // UID, flag, two empty strings, name count
constexpr uint64_t kSmallestString = 8;
}  // namespace

StructureNameTable& StructureNames() {
  static StructureNameTable table;
  return table;
}

bool ParseStructureNames(std::istream& in, const std::string& source, StructureNameTable& table) {
  table = StructureNameTable();
  AtlasTableStream stream(in, source);
  int32_t unused = 0, count = 0;
  if (!stream.ReadInt32(unused) || !stream.ReadInt32(unused))
    return stream.Refuse("header", "cut short");
  if (!stream.ReadCount(count, kSmallestEntry, "entry count")) return false;
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = "entry " + IntToString(i);
    auto entry = std::make_unique<NameEntry>();
    int32_t names = 0;
    if (!stream.ReadInt32(entry->Uid) || !stream.ReadByte(entry->Flag))
      return stream.Refuse(record, "cut short");
    if (!stream.ReadString(entry->Name, record) || !stream.ReadString(entry->SearchName, record))
      return false;
    if (!stream.ReadCount(names, kSmallestString, record + " name count")) return false;
    entry->AlternativeNames.resize(static_cast<std::size_t>(names));
    for (std::string& name : entry->AlternativeNames)
      if (!stream.ReadString(name, record)) return false;
    table.entries.push_back(std::move(entry));
  }
  for (const auto& entry : table.entries) table.byUid.emplace(entry->Uid, entry.get());
  return true;
}

void LoadStructureNames(const std::string& path) {
  StructureNameTable& table = StructureNames();
  const std::string file = path.empty() ? AtlasDataPath("snames2.tss") : path;
  if (table.entries.empty() && FileSizeOf(file) > 0) {
    std::ifstream in(file, std::ios::binary);
    StructureNameTable read;
    if (in.is_open() && ParseStructureNames(in, file, read)) table = std::move(read);
  }
  for (const auto& entry : table.entries) {
    ObjectState* state = ObjectStateRegistry::GetOrCreate(entry->Uid);
    state->NameEntry = entry.get();
    entry->Owner = state;
  }
}

std::string LookupStructureName(int32_t uid) {
  const auto found = StructureNames().byUid.find(uid);
  return found != StructureNames().byUid.end() ? found->second->Name : "";
}

std::string LookupStructureSearchName(int32_t uid) {
  const auto found = StructureNames().byUid.find(uid);
  return found != StructureNames().byUid.end() ? found->second->SearchName : "";
}
