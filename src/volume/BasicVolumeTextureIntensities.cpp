// BasicVolumeTexture's rescale of its voxels to 0..1. Apart from the rest of the class because the
// rescale compares as ITK does (IntensityRescale): the readers of the class's files link without it.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "platform/CurrentGLContext.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/IntensityRescale.h"

void BasicVolumeTexture::NormalizeIntensities() {
  if (voxels.empty()) return;
  CacheKey();  // the key stays that of the voxels as loaded
  const int64_t count = static_cast<int64_t>(dimensions.x) * dimensions.y * dimensions.z;
  if (static_cast<int64_t>(voxels.size()) != count) {
    LOG_FAILURE("BasicVolumeTexture::NormalizeIntensities",
                FormatString("%s: %zu voxels for %d x %d x %d", name.c_str(), voxels.size(),
                             dimensions.x, dimensions.y, dimensions.z));
    return;
  }
  RescaleToUnitRange(voxels.data(), dimensions);
  const auto range_of = std::minmax_element(voxels.begin(), voxels.end());
  minimum = *range_of.first;
  maximum = *range_of.second;
  range = static_cast<int32_t>(maximum - minimum);
  if (range == 0) range = 2048;
  if (platform::IsGLContextCurrent()) {
    Upload();
  } else if (const std::shared_ptr<VolumeParent> parent = GetParent()) {
    parent->ClearUploaded();
  }
}
