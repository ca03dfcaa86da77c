/*
 * Reads UID and layer pairs and writes each layer into the state registered for its UID. Parsing
 * and applying are separate steps: LoadLayers calls ApplyLayers only after ParseLayers has
 * returned true, so a refused file changes no state. Every load reads the file and applies its
 * pairs again.
 */
#include "atlas/StructureLayers.h"

#include <fstream>

#include "atlas/AtlasTableStream.h"
#include "atlas/LayerBound.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/Log.h"
#include "core/StringHelpers.h"

bool ParseLayers(std::istream& in, const std::string& source,
                 std::vector<std::pair<int32_t, int32_t>>& pairs) {
  pairs.clear();
  AtlasTableStream stream(in, source);
  int32_t unused = 0, count = 0;
  if (!stream.ReadInt32(unused) || !stream.ReadInt32(unused) ||
      !stream.ReadCount(count, "pair count"))
    return stream.StopAt("header", 0);
  pairs.reserve(stream.RoomFor(count, 8));
  for (int32_t i = 0; i < count; ++i) {
    int32_t uid = 0, layer = 0;
    if (!stream.ReadInt32(uid, false) || !stream.ReadInt32(layer, false))
      return stream.StopAt("pair " + IntToString(i), pairs.size());
    pairs.emplace_back(uid, layer);
  }
  return true;
}

void ApplyLayers(const std::vector<std::pair<int32_t, int32_t>>& pairs, const std::string& source) {
  // Pairs are applied in file order, so a UID that comes twice ends with its last accepted layer.
  for (const auto& [uid, layer] : pairs) {
    // The pair is skipped, not the table: the pairs after it are still in step.
    if (layer > kHighestLayer) {
      Log(source + ": UID " + IntToString(uid) + ": layer " + IntToString(layer) +
          " is above the highest layer " + IntToString(kHighestLayer) + "; the pair is skipped");
      // Leaving before GetOrCreate means a skipped pair does not create a state either.
      continue;
    }
    ObjectStateRegistry::GetOrCreate(uid)->Layer = layer;
  }
}

void LoadLayers(const std::string& path) {
  const std::string file = path.empty() ? AtlasDataPath("L.tss") : path;
  LogBegin("Layers: Initializing");
  std::ifstream in(file, std::ios::binary);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  if (in.is_open() && ParseLayers(in, file, pairs)) ApplyLayers(pairs, file);
  LogEnd("Layers: Initializing");
}
