#include "atlas/DiagnosticInformation.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

namespace {

bool ReadLinkSection(AtlasTableStream& stream, const std::string& section,
                     std::vector<std::unique_ptr<DiagnosticLinks>>& list,
                     std::map<int32_t, DiagnosticLinks*>& byUid) {
  int32_t count = 0;
  if (!stream.ReadCount(count, 8, section + " count")) return false;
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = section + " " + IntToString(i);
    auto links = std::make_unique<DiagnosticLinks>();
    int32_t n = 0;
    if (!stream.ReadInt32(links->Uid)) return stream.Refuse(record, "cut short");
    if (!stream.ReadCount(n, 4, record + " link count")) return false;
    links->Uids.resize(static_cast<std::size_t>(n));
    for (int32_t& uid : links->Uids)
      if (!stream.ReadInt32(uid)) return stream.Refuse(record, "cut short");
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
  AtlasTableStream stream(in, source);
  int32_t count = 0;
  if (!stream.ReadCount(count, 12, "group count")) return false;
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = "group " + IntToString(i);
    auto group = std::make_unique<DiagnosticGroup>();
    if (!stream.ReadInt32(group->Id)) return stream.Refuse(record, "cut short");
    if (!stream.ReadString(group->Name, record)) return false;
    tables.groupsById[group->Id] = group.get();
    tables.groups.push_back(std::move(group));
  }
  if (!stream.ReadCount(count, 17, "entry count")) return false;
  for (int32_t i = 0; i < count; ++i) {
    const std::string record = "entry " + IntToString(i);
    auto entry = std::make_unique<DiagnosticEntry>();
    if (!stream.ReadInt32(entry->Uid) || !stream.ReadByte(entry->Flag) ||
        !stream.ReadInt32(entry->GroupId))
      return stream.Refuse(record, "cut short");
    if (!stream.ReadString(entry->Name, record)) return false;
    if (entry->GroupId != 0) {
      const auto group = tables.groupsById.find(entry->GroupId);
      if (group != tables.groupsById.end()) entry->Group = group->second;
    }
    tables.entriesByUid[entry->Uid] = entry.get();
    tables.entries.push_back(std::move(entry));
  }
  if (!ReadLinkSection(stream, "first link", tables.firstLinks, tables.firstLinksByUid) ||
      !ReadLinkSection(stream, "second link", tables.secondLinks, tables.secondLinksByUid))
    return false;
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
  tables.loaded = true;
  const std::string file = path.empty() ? AtlasDataPath("diaginfo2.tss") : path;
  LogBegin("Diagnostic Information: Initializing");
  std::ifstream in(file, std::ios::binary);
  DiagnosticTables read;
  if (in.is_open() && ParseDiagnosticInformation(in, file, read)) {
    read.loaded = true;
    tables = std::move(read);
  }
  LogEnd("Diagnostic Information: Initializing");
}

const DiagnosticEntry* FindDiagnosticEntry(int32_t uid) {
  const DiagnosticTables& tables = DiagnosticInformation();
  const auto found = tables.entriesByUid.find(uid);
  return found != tables.entriesByUid.end() ? found->second : nullptr;
}
