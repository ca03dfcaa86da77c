/*
 * Loads a body area's template volume from its cache file, then replaces the spacing with values
 * from the area's XML description.
 */
#include "volume/BMPSet.h"

#include <tinyxml.h>

#include <cstdio>

#include "core/FileHelpers.h"
#include "core/StringHelpers.h"
#include "volume/ScanDescriptionFiles.h"

bool BMPSet::Load(const std::string& folder_unused, const std::string& identifier) {
  long long number = 0;
  if (std::sscanf(identifier.c_str(), "%lld", &number) != 1) return false;
  const int32_t area = ToInt(identifier);
  const std::string path = BaseFolder() + "/Viewer/Scans/S" + FormatString("%ld", static_cast<long>(area)) + ".tiny";
  // Fills the dimensions that the spacing below divides by; shared_from_this needs a shared_ptr to
  // own this object already.
  if (!LoadSetFile(path, shared_from_this())) return false;

  // Every matching "BodyArea" applies in turn, so a later one overrides an earlier one.
  VisitBodyAreas(area, [&](const TiXmlElement& element) {
    double thickness = 0;
    if (element.QueryDoubleAttribute("SliceThickness", &thickness) == TIXML_SUCCESS) spacing.z = thickness;
    double scale_x = 0, scale_y = 0;
    element.QueryDoubleAttribute("ScaleX", &scale_x);
    element.QueryDoubleAttribute("ScaleY", &scale_y);
    // The scale covers the full width, so 256 over 512 voxels gives a spacing of 0.5.
    if (dimensions.x > 0) spacing.x = scale_x / dimensions.x;
    if (dimensions.y > 0) spacing.y = scale_y / dimensions.y;
    return true;
  });
  // Hashes the voxels only when the cache key is still empty.
  ComputeCacheKey();
  return true;
}
