/*
 * Loads name entries into one shared table that owns them and links each with the state of its
 * UID. LoadStructureNames fills the table only while it is empty, then sets the pointers between
 * entries and states in both directions. The lookups go through the UID map, which holds plain
 * pointers to the entries.
 */
#include "atlas/StructureNames.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/FileHelpers.h"
#include "core/StringHelpers.h"

namespace {
// The fewest bytes a string is taken to fill in the file, used to size the reservation for
// alternative names.
constexpr uint64_t kSmallestString = 8;
}  // namespace

StructureNameTable& StructureNames() {
  static StructureNameTable table;
  return table;
}

namespace {
// One name entry; false at a cut or on damage.
bool ReadNameEntry(AtlasTableStream& stream, const std::string& record, NameEntry& entry) {
  int32_t names = 0;
  if (!stream.ReadInt32(entry.Uid) || !stream.ReadByte(entry.Flag) ||
      !stream.ReadString(entry.Name, record) || !stream.ReadString(entry.SearchName, record) ||
      !stream.ReadCount(names, record + " name count"))
    return false;
  entry.AlternativeNames.reserve(stream.RoomFor(names, kSmallestString));
  for (int32_t i = 0; i < names; ++i) {
    std::string name;
    if (!stream.ReadString(name, record)) return false;
    entry.AlternativeNames.push_back(std::move(name));
  }
  return true;
}
}  // namespace

bool ParseStructureNames(std::istream& in, const std::string& source, StructureNameTable& table) {
  table = StructureNameTable();
  AtlasTableStream stream(in, source);
  int32_t unused = 0, count = 0;
  bool whole = stream.ReadInt32(unused) && stream.ReadInt32(unused) &&
               stream.ReadCount(count, "entry count");
  // When StopAt answers true, what was read so far stands: after a bad header that is an empty
  // table and a result of true, since the loop does not run.
  if (!whole && !stream.StopAt("header", 0)) return false;
  for (int32_t i = 0; whole && i < count; ++i) {
    const std::string record = "entry " + IntToString(i);
    // Each entry has its own heap block, so its address stays the same while the vector grows or
    // the table is moved; byUid and the states rely on that.
    auto entry = std::make_unique<NameEntry>();
    whole = ReadNameEntry(stream, record, *entry);
    if (!whole && !stream.StopAt(record, table.entries.size())) {
      table = StructureNameTable();
      return false;
    }
    if (whole) table.entries.push_back(std::move(entry));
  }
  // Built after the loop, so it holds whole entries only; the first entry of a repeated UID wins.
  for (const auto& entry : table.entries) table.byUid.emplace(entry->Uid, entry.get());
  return true;
}

void LoadStructureNames(const std::string& path) {
  StructureNameTable& table = StructureNames();
  const std::string file = path.empty() ? AtlasDataPath("snames2.tss") : path;
  // A filled table is not read again: replacing it would destroy entries that states still point
  // to.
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
