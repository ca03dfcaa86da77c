// atlas/NameEntry.h
// The names of one structure: display name, search name (for the web searches) and further
// names. Entries come from the structure-name table or, for a structure missing from it, from
// its first outline. Each points back to the state it names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ObjectState;

struct NameEntry {
  int32_t Uid = 0;
  uint8_t Flag = 0;
  std::string Name;
  std::string SearchName;
  std::vector<std::string> AlternativeNames;
  ObjectState* Owner = nullptr;  // not owned
};
