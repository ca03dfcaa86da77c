// atlasgen/ChestAtlas.h
// The demo patient's atlas of body area 5, drawn from the chest phantom that the demo CT is made
// of: one structure per organ, its outlines traced on every CT slice at the CT's own grid (so they
// lie on the organ edges of the scan), its model a decimated marching-cubes mesh of the same
// organ, with anatomical names, colours, hierarchy, diagnostic entries and the saved scene.
// Main thread (the descrambler is process-wide).
#pragma once

#include <string>
#include <vector>

#include "atlasgen/Manifest.h"

namespace atlasgen {

// The demo CT's frame (vexa-make-samples writes the same): 512 x 512 pixels of 0.7 mm centred on
// the body's axis, 120 slices of 2.5 mm over the chest height; atlas slice n is CT slice n - 1.
constexpr int32_t kChestGrid = 512;
constexpr double kChestFieldOfView = 358.4;
constexpr int32_t kChestSlices = 120;
constexpr double kChestSliceThickness = 2.5;

// The structures of the chest atlas in UID order: UID, name, search name and synonyms.
std::vector<ManifestName> ChestStructureNames();

// Writes the whole atlas of the chest under base (as WriteAtlas writes the synthetic one) and
// returns what was written.
Manifest WriteChestAtlas(const std::string& base);

}  // namespace atlasgen
