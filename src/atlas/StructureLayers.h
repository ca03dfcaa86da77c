// atlas/StructureLayers.h
// The layer table (L.tss): UID and layer pairs, stored plain after the scrambled count. Loading
// gives each pair's structure state that layer, creating the state when needed. GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

void LoadLayers(const std::string& path = "");
// The pairs of a stream; false when the file is refused.
bool ParseLayers(std::istream& in, const std::string& source,
                 std::vector<std::pair<int32_t, int32_t>>& pairs);
