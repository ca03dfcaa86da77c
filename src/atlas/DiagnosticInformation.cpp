/*
 * Reads the diagnostic tables from one stream in a fixed order: groups, entries, first links,
 * second links. Records are owned by lists of unique pointers, while the maps and the cross
 * references hold plain pointers into them. Loading fills a separate set of tables and moves it
 * into the shared one only on success. Lookups by uid then go through the shared tables, and find
 * nothing until they are loaded.
 */
#include "atlas/DiagnosticInformation.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {

// Each section reader returns false when it stops at a failed read, after logging a cut (damage
// is logged by the refusal); what it read before stays in the tables.
bool ReadGroupSection(AtlasTableStream& stream, DiagnosticTables& tables) {
  int32_t count = 0;
  if (!stream.ReadCount(count, "group count")) {
    stream.StopAt("group count", 0);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = "group " + IntToString(i);
    auto group = std::make_unique<DiagnosticGroup>();
    // The group joins the tables only once it is fully read, so a cut in the middle leaves no
    // partial group behind.
    if (!stream.ReadInt32(group->Id) || !stream.ReadString(group->Name, record)) {
      stream.StopAt(record, tables.groups.size());
      return false;
    }
    // The plain pointer is taken before the move empties the unique pointer; the record itself
    // stays at the same address. With a repeated id both groups stay in the list, and the map
    // points to the later one.
    tables.groupsById[group->Id] = group.get();
    tables.groups.push_back(std::move(group));
  }
  return true;
}

bool ReadEntrySection(AtlasTableStream& stream, DiagnosticTables& tables) {
  int32_t count = 0;
  if (!stream.ReadCount(count, "entry count")) {
    stream.StopAt("entry count", 0);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = "entry " + IntToString(i);
    auto entry = std::make_unique<DiagnosticEntry>();
    if (!stream.ReadInt32(entry->Uid) || !stream.ReadByte(entry->Flag) ||
        !stream.ReadInt32(entry->GroupId) || !stream.ReadString(entry->Name, record)) {
      stream.StopAt(record, tables.entries.size());
      return false;
    }
    // Needs the groups to be read already. Id 0 is not looked up, and an id without a group leaves
    // the entry's pointer as it was.
    if (entry->GroupId != 0) {
      const auto group = tables.groupsById.find(entry->GroupId);
      if (group != tables.groupsById.end()) entry->Group = group->second;
    }
    tables.entriesByUid[entry->Uid] = entry.get();
    tables.entries.push_back(std::move(entry));
  }
  return true;
}

// Serves both link sections; the section name only labels the log and error texts. Each record is
// a uid, a count and that many uids.
bool ReadLinkSection(AtlasTableStream& stream, const std::string& section,
                     std::vector<std::unique_ptr<DiagnosticLinks>>& list,
                     std::map<int32_t, DiagnosticLinks*>& byUid) {
  int32_t count = 0;
  if (!stream.ReadCount(count, section + " count")) {
    stream.StopAt(section + " count", 0);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = section + " " + IntToString(i);
    auto links = std::make_unique<DiagnosticLinks>();
    int32_t n = 0;
    bool read = stream.ReadInt32(links->Uid) && stream.ReadCount(n, record + " link count");
    if (read) links->Uids.reserve(stream.RoomFor(n, 4));
    // The flag ends the loop at the first failed read. If a record states 3 links and the data
    // ends after 2, the whole record is dropped, and earlier records stay.
    for (int32_t k = 0; read && k < n; ++k) {
      int32_t uid = 0;
      read = stream.ReadInt32(uid);
      if (read) links->Uids.push_back(uid);
    }
    if (!read) {
      stream.StopAt(record, list.size());
      return false;
    }
    byUid[links->Uid] = links.get();
    list.push_back(std::move(links));
  }
  return true;
}

}  // namespace

DiagnosticTables& DiagnosticInformation() {
  static DiagnosticTables tables;
  return tables;
}

bool ParseDiagnosticInformation(std::istream& in, const std::string& source,
                                DiagnosticTables& tables) {
  tables = DiagnosticTables();
  // The && chain keeps the order, since a section can only be found where the one before it ended.
  AtlasTableStream stream(in, source);
  // The sections follow one another: the first that stops ends the reading.
  if (ReadGroupSection(stream, tables) && ReadEntrySection(stream, tables) &&
      ReadLinkSection(stream, "first link", tables.firstLinks, tables.firstLinksByUid))
    ReadLinkSection(stream, "second link", tables.secondLinks, tables.secondLinksByUid);
  // Refused data empties everything, whereas data that is merely cut short keeps the records read
  // so far and still counts as success.
  if (stream.Refused()) {
    tables = DiagnosticTables();
    return false;
  }
  // Links are joined last because their sections come after the entries. The walk goes over the
  // map, so of two entries with the same uid only the later one gets its links.
  for (const auto& [uid, entry] : tables.entriesByUid) {
    if (const auto first = tables.firstLinksByUid.find(uid); first != tables.firstLinksByUid.end())
      entry->FirstLinks = first->second;
    if (const auto second = tables.secondLinksByUid.find(uid);
        second != tables.secondLinksByUid.end())
      entry->SecondLinks = second->second;
  }
  return true;
}

void LoadDiagnosticInformation(const std::string& path) {
  DiagnosticTables& tables = DiagnosticInformation();
  if (tables.loaded) return;
  // Set before reading, so a missing or refused file is not tried again on later calls.
  tables.loaded = true;
  const std::string file = path.empty() ? AtlasDataPath("diaginfo2.tss") : path;
  LogBegin("Diagnostic Information: Initializing");
  std::ifstream in(file, std::ios::binary);
  DiagnosticTables read;
  if (in.is_open() && ParseDiagnosticInformation(in, file, read)) {
    // The move replaces the whole shared record, flag included, so the flag must be set here too
    // or the next call would load again. Pointers between records survive the move because the
    // records stay where they are on the heap.
    read.loaded = true;
    tables = std::move(read);
  }
  LogEnd("Diagnostic Information: Initializing");
}

// The result points into the shared tables and is not the caller's to delete; an unknown uid gives
// null.
const DiagnosticEntry* FindDiagnosticEntry(int32_t uid) {
  const DiagnosticTables& tables = DiagnosticInformation();
  const auto found = tables.entriesByUid.find(uid);
  return found != tables.entriesByUid.end() ? found->second : nullptr;
}
