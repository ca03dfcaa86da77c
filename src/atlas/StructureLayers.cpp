#include "atlas/StructureLayers.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

bool ParseLayers(std::istream& in, const std::string& source,
                 std::vector<std::pair<int32_t, int32_t>>& pairs) {
  pairs.clear();
  AtlasTableStream stream(in, source);
  int32_t unused = 0, count = 0;
  if (!stream.ReadInt32(unused) || !stream.ReadInt32(unused))
    return stream.Refuse("header", "cut short");
  if (!stream.ReadCount(count, 8, "pair count")) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t uid = 0, layer = 0;
    if (!stream.ReadInt32(uid, false) || !stream.ReadInt32(layer, false))
      return stream.Refuse("pair " + IntToString(i), "cut short");
    pairs.emplace_back(uid, layer);
  }
  return true;
}

void LoadLayers(const std::string& path) {
  const std::string file = path.empty() ? AtlasDataPath("L.tss") : path;
  LogBegin("Layers: Initializing");
  std::ifstream in(file, std::ios::binary);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  if (in.is_open() && ParseLayers(in, file, pairs))
    for (const auto& [uid, layer] : pairs) ObjectStateRegistry::GetOrCreate(uid)->Layer = layer;
  LogEnd("Layers: Initializing");
}
