// atlas/CrossedStructure.h
// One structure that drawn areas cover or cross: what the report tool is given for each region.
// A plain record; the state and the diagnostic record are not owned (they live for the run).
#pragma once

#include <cstdint>
#include <string>

class ObjectState;
struct DiagnosticEntry;

struct CrossedStructure {
  int32_t Uid = 0;
  ObjectState* State = nullptr;
  const DiagnosticEntry* Diagnostic = nullptr;
  int32_t Sides = 0;  // 1 left only, 2 right only, 3 both
  std::string Name;
};
