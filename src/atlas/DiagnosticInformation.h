// atlas/DiagnosticInformation.h
// The diagnostic information (diaginfo2.tss): groups, one entry per structure UID linked to its
// group, and two kinds of link lists per UID that the report tool gives meaning. Loaded once per
// process. GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct DiagnosticGroup {
  int32_t Id = 0;
  std::string Name;
};

struct DiagnosticLinks {
  int32_t Uid = 0;
  std::vector<int32_t> Uids;
};

struct DiagnosticEntry {
  int32_t Uid = 0;
  uint8_t Flag = 0;
  int32_t GroupId = 0;
  std::string Name;
  const DiagnosticGroup* Group = nullptr;
  const DiagnosticLinks* FirstLinks = nullptr;
  const DiagnosticLinks* SecondLinks = nullptr;
};

struct DiagnosticTables {
  std::vector<std::unique_ptr<DiagnosticGroup>> groups;
  std::map<int32_t, DiagnosticGroup*> groupsById;
  std::vector<std::unique_ptr<DiagnosticEntry>> entries;
  std::map<int32_t, DiagnosticEntry*> entriesByUid;
  std::vector<std::unique_ptr<DiagnosticLinks>> firstLinks, secondLinks;
  std::map<int32_t, DiagnosticLinks*> firstLinksByUid, secondLinksByUid;
  bool loaded = false;
};

DiagnosticTables& DiagnosticInformation();
void LoadDiagnosticInformation(const std::string& path = "");
bool ParseDiagnosticInformation(std::istream& in, const std::string& source,
                                DiagnosticTables& tables);
// None when the table is empty or has no entry for the UID.
const DiagnosticEntry* FindDiagnosticEntry(int32_t uid);
