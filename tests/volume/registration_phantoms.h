// Scan volumes for the registration tests: the smooth-blob phantom as a registrable volume, and
// a set holding a fixed and a moving one. Moving content is placed by a known map (millimetres
// about the grid centre), which is the matrix a correct registration gives the moving volume.
#pragma once

#include <memory>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "phantoms/Phantoms.h"
#include "volume/BasicVolumeTexture.h"
#include "volume/VolumeTexture.h"

namespace registration_test {

// Cube grids of `size` voxels, `spacing` millimetres each.
inline std::shared_ptr<BasicVolumeTexture> BlobVolume(const std::string& name, int32_t size,
                                                      double spacing,
                                                      const phantoms::AffinePlacement& placement = {}) {
  const phantoms::PhantomVolume phantom = phantoms::SmoothBlobs(size, size, size, placement);
  auto volume = std::make_shared<BasicVolumeTexture>();
  volume->name = name;
  volume->dimensions = {size, size, size};
  volume->spacing = {spacing, spacing, spacing};
  volume->voxels = phantom.voxels;
  volume->keep_voxels = true;
  return volume;
}

// The placement of a map given in millimetres (linear part and shift) on a grid of that spacing.
inline phantoms::AffinePlacement PlacementOf(const glm::dmat4& map, double spacing) {
  phantoms::AffinePlacement placement;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) placement.matrix[row][column] = map[column][row];
    placement.shift[row] = map[3][row] / spacing;
  }
  return placement;
}

// A set whose volume 0 is the fixed phantom and volume 1 the phantom placed by `map`.
struct PhantomPair {
  std::shared_ptr<VolumeTexture> set = VolumeTexture::Create();
  std::shared_ptr<BasicVolumeTexture> fixed, moving;

  PhantomPair(int32_t size, double spacing, const glm::dmat4& map) {
    fixed = BlobVolume("Fixed", size, spacing);
    moving = BlobVolume("Moving", size, spacing, PlacementOf(map, spacing));
    set->AddVolume(fixed);
    set->AddVolume(moving);
  }
};

}  // namespace registration_test
