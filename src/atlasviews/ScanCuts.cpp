#include "atlasviews/ScanCuts.h"

#include <cmath>
#include <vector>

#include <glm/vec3.hpp>

#include "atlas/BodyArea.h"
#include "atlasviews/SliceDrawing.h"
#include "volume/VolumeTexture.h"

void DrawScanCut(VolumeTexture& set, const BodyArea& area, KeyOrientation orientation,
                 double position) {
  const std::vector<VolumeTexture::VolumePtr> scans = set.GetVolumes();
  if (scans.empty()) return;
  const double w = area.ScaleX, h = area.ScaleY, d = area.ScaleZ;
  // The set cuts in millimetres from its own corner: a scene point lies `offset` further in.
  const glm::dvec3 offset = (set.GetSize() - glm::dvec3(w, h, d)) / 2.0;
  switch (orientation) {
    case KeyOrientation::kAxial: {
      DrawOpaqueUnderlay(0, 0, w, h);
      const double depth = position + offset.z;
      if (scans.front()->IsUploaded()) {
        set.DrawAxial(depth, 1.0,
                      SliceRect{offset.x, offset.x + w, offset.y, offset.y + h, 0, 0, w, h});
      } else {
        const double planes = scans.front()->dimensions.z;
        const double index = std::floor(depth / set.GetSize().z * planes);
        if (index >= 0 && index < planes)
          set.DrawSlice2D(static_cast<int32_t>(index), 255, SliceRect{0, 1, 0, 1, 0, 0, w, h});
      }
      break;
    }
    case KeyOrientation::kSagittal:  // the slice's first row is the top (largest z)
      DrawOpaqueUnderlay(0, 0, h, d);
      set.DrawSagittal(position + offset.x, 1.0,
                       SliceRect{offset.y, offset.y + h, offset.z + d, offset.z, 0, 0, h, d});
      break;
    case KeyOrientation::kCoronal:
      DrawOpaqueUnderlay(0, 0, w, d);
      set.DrawCoronal(position + offset.y, 1.0,
                      SliceRect{offset.x, offset.x + w, offset.z + d, offset.z, 0, 0, w, d});
      break;
  }
}
