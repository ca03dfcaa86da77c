// Fuzz target: the volume cache file reader. A file that reads gives voxels for exactly the
// dimensions it declares, and the volume's block tree then walks all of them.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "volume/SeriesSetFormat.h"
#include "volume/VolumeBlockNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  SeriesSetFields fields;
  std::vector<float> voxels;
  if (!ReadSeriesSet(in, size, "fuzz input", fields, voxels)) return 0;
  const Vector3i& d = fields.dimensions;
  const int64_t count = static_cast<int64_t>(d.x) * d.y * d.z;
  if (d.x <= 0 || d.y <= 0 || d.z <= 0 || static_cast<int64_t>(voxels.size()) != count)
    __builtin_trap();
  VolumeBlockNode root;  // as the upload builds it
  root.BuildRoot(VoxelGrid{voxels.data(), d.x, d.y, d.z}, BlockTreeDepth(d.x, 8),
                 BlockTreeDepth(d.y, 8), BlockTreeDepth(d.z, 4));
  root.Classify(5, 0.0f, 1.0f);
  return 0;
}
