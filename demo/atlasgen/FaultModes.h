// atlasgen/FaultModes.h
// The writer's faults as atlasgen's --fault names them, with what each writes and what the
// program's loader does with it (the usage prints this table). Constant data, any thread.
#pragma once

#include <vector>

#include "atlasgen/AtlasWriter.h"

namespace atlasgen {

struct FaultMode {
  const char* name;
  Fault fault;
  const char* effect;
};

const std::vector<FaultMode>& FaultModes();

}  // namespace atlasgen
