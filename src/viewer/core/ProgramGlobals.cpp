#include "viewer/core/ProgramGlobals.h"

#include <cstdint>
#include <cstring>

#include "platform/FileSystem.h"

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
  globals.BaseFolder = platform::CurrentDirectory();
  return globals;
}

// Makes the record while the program loads, so that the base folder is the working directory
// the program was started in.
[[maybe_unused]] const bool g_made_at_load = (TheProgramGlobals(), true);
}  // namespace

// Never destroyed: threads that still run at exit may read it.
ProgramGlobals& TheProgramGlobals() {
  static ProgramGlobals* globals = new ProgramGlobals(MakeProgramGlobals());
  return *globals;
}
