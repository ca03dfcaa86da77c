// atlasgen/Manifest.h
// What a synthetic atlas holds, in one canonical JSON text: the writer records what it wrote, the
// independent decoder what it read back, and the two texts must be equal. Formatting only: no
// file format is read or written here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace atlasgen {

struct ManifestOutline {
  int32_t slice = 0, layer = 0, uid = 0, pathNumber = 0, pathStep = 0, kind = 0, drawOrder = 0;
  std::string name;
  uint32_t points = 0, triangles = 0;
  double coordinateSum = 0;  // every stored float of the record, summed in stored order
};

struct ManifestName {
  int32_t uid = 0;
  bool fromOutline = false;  // the entry's flag: the search looks only at entries that have it
  std::string name, searchName;
  std::vector<std::string> alternatives;
};

struct ManifestTumor {
  int32_t bodyArea = 0, firstValue = 0, secondValue = 0;
  std::string site, cellType, tCategory, nCategory;
};

struct ManifestElement {
  int32_t uid = 0;
  uint32_t bytes = 0, points = 0;  // the model text's length and its declared point count
};

struct Manifest {
  int32_t area = 0;
  double sliceThickness = 0;
  int32_t sliceStart = 0, sliceEnd = 0;
  double scaleX = 0, scaleY = 0, scaleZ = 0;
  std::vector<std::array<int, 3>> layerColors;
  std::vector<ManifestOutline> outlines;
  std::vector<std::pair<int32_t, std::array<int, 4>>> structureColors;
  std::vector<int32_t> avoidance;
  std::vector<std::pair<int32_t, int32_t>> layers;
  std::vector<ManifestName> names;
  std::vector<std::pair<int32_t, std::string>> diagnosticGroups;
  std::vector<std::pair<int32_t, std::string>> diagnosticEntries;  // UID and name
  std::vector<ManifestTumor> tumors;
  std::vector<ManifestElement> elements;  // the element file's records in file order
  std::vector<int32_t> sceneShown;        // the saved scene state's shown structures
};

// The canonical text: one value or one record per line, in the order above.
std::string ManifestJson(const Manifest& manifest);

}  // namespace atlasgen
