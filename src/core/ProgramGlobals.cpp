#include "core/ProgramGlobals.h"

#include <cstdint>
#include <cstring>

namespace {
bool ProcessorIsBigEndian() {
  const uint32_t byte_order = 1;
  uint8_t first_byte = 0;
  std::memcpy(&first_byte, &byte_order, 1);
  return first_byte == 0;
}

ProgramGlobals MakeProgramGlobals() {
  ProgramGlobals globals;
  globals.IsBigEndian = ProcessorIsBigEndian();
  return globals;
}
}  // namespace

// Never destroyed: threads that still run at exit may read it.
ProgramGlobals& TheProgramGlobals() {
  static ProgramGlobals* globals = new ProgramGlobals(MakeProgramGlobals());
  return *globals;
}
