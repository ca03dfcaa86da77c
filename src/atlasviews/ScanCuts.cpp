#include "atlasviews/ScanCuts.h"

#include <cmath>
#include <vector>

#include <glm/vec3.hpp>

#include "atlas/BodyArea.h"
#include "atlasviews/SliceDrawing.h"
#include "volume/VolumeTexture.h"

namespace {
// The flat axial image of a set whose voxels are not uploaded yet: the plane at the depth's share
// of the set's depth over the area's rectangle, when the set has one there.
void DrawFlatAxialCut(VolumeTexture& set, double depth, double w, double h) {
  const double planes = set.GetVolumes().front()->dimensions.z;
  const double index = std::floor(depth / set.GetSize().z * planes);
  if (index < 0 || index >= planes) return;
  DrawOpaqueUnderlay({{0, 0}, {0, h}, {w, h}, {w, 0}});
  set.DrawSlice2D(static_cast<int32_t>(index), 255, SliceRect{0, 1, 0, 1, 0, 0, w, h});
}
}  // namespace

void DrawScanCut(VolumeTexture& set, const BodyArea& area, KeyOrientation orientation,
                 double position) {
  const std::vector<VolumeTexture::VolumePtr> scans = set.GetVolumes();
  if (scans.empty()) return;
  const double w = area.ScaleX, h = area.ScaleY, d = area.ScaleZ;
  // The set cuts in millimetres from its own corner: a scene point lies `offset` further in.
  const glm::dvec3 offset = (set.GetSize() - glm::dvec3(w, h, d)) / 2.0;
  if (!scans.front()->IsUploaded()) {
    // Its extents are not known yet: black over the whole cut, the flat image on an axial one.
    if (orientation == KeyOrientation::kAxial)
      DrawFlatAxialCut(set, position + offset.z, w, h);
    else
      DrawOpaqueUnderlay({{0, 0}, {0, d}, {orientation == KeyOrientation::kSagittal ? h : w, d},
                          {orientation == KeyOrientation::kSagittal ? h : w, 0}});
    return;
  }
  CutAxis axis = CutAxis::kAxial;
  double depth = position + offset.z;
  SliceRect rect{offset.x, offset.x + w, offset.y, offset.y + h, 0, 0, w, h};
  if (orientation == KeyOrientation::kSagittal) {  // the slice's first row is the top (largest z)
    axis = CutAxis::kSagittal;
    depth = position + offset.x;
    rect = SliceRect{offset.y, offset.y + h, offset.z + d, offset.z, 0, 0, h, d};
  } else if (orientation == KeyOrientation::kCoronal) {
    axis = CutAxis::kCoronal;
    depth = position + offset.y;
    rect = SliceRect{offset.x, offset.x + w, offset.z + d, offset.z, 0, 0, w, d};
  }
  // Black only where the scan has a plane: beyond its ends the atlas lies over nothing of it.
  for (const std::vector<glm::dvec2>& footprint : set.CutFootprints(axis, depth, rect))
    DrawOpaqueUnderlay(footprint);
  switch (axis) {
    case CutAxis::kAxial: set.DrawAxial(depth, 1.0, rect); break;
    case CutAxis::kSagittal: set.DrawSagittal(depth, 1.0, rect); break;
    case CutAxis::kCoronal: set.DrawCoronal(depth, 1.0, rect); break;
  }
}
