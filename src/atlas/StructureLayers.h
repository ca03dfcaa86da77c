// atlas/StructureLayers.h
// The layer table (L.tss): UID and layer pairs, stored plain after the scrambled count. Loading
// gives each pair's structure state that layer, creating the state when needed; a pair whose layer
// is above the highest layer is skipped and logged. GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

void LoadLayers(const std::string& path = "");
// Gives each pair's state its layer; source names the file in log lines.
void ApplyLayers(const std::vector<std::pair<int32_t, int32_t>>& pairs, const std::string& source);
// The pairs of a stream; false when the file is refused.
bool ParseLayers(std::istream& in, const std::string& source,
                 std::vector<std::pair<int32_t, int32_t>>& pairs);
