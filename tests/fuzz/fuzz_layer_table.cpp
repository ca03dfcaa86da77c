// Fuzz target: the layer table L.tss (10-byte header, scrambled fields, plain UID and layer
// pairs) read and applied to the structure states as each body-area load applies it. No state
// may end with a layer above the highest layer, and a table never yields more pairs than it has
// room for.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "atlas/LayerBound.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/StructureLayers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::pair<int32_t, int32_t>> pairs;
  if (!ParseLayers(in, "L.tss", pairs)) return 0;
  if (pairs.size() * 8 > size) __builtin_trap();
  ApplyLayers(pairs, "L.tss");
  for (const ObjectState* state : ObjectStateRegistry::States())
    if (state->Layer > kHighestLayer) __builtin_trap();
  ObjectStateRegistry::Reset();
  return 0;
}
