// phantoms/Phantoms.h
// Synthetic scan volumes with known contents. Edges are smooth (sigmoid), so that registration
// metrics have a gradient to follow; a piecewise-constant phantom would give them none.
// Values are floats, x fastest, then y, then z. Plain values; any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace phantoms {

struct PhantomVolume {
  int32_t width = 0, height = 0, depth = 0;
  double spacing[3] = {1, 1, 1};  // millimetres per voxel
  std::vector<float> voxels;  // width * height * depth values (times channels for multi-channel)
  int32_t channels = 1;

  float At(int32_t x, int32_t y, int32_t z) const {
    return voxels[(static_cast<std::size_t>(z) * height + y) * width + x];
  }
};

// How a phantom's content sits in its grid: the content is moved by `shift` voxels, turned by
// `angle_z` radians about the grid centre's z axis and stretched by `scale` about that centre.
struct Placement {
  double shift[3] = {0, 0, 0};
  double angle_z = 0;
  double scale = 1;
};

// A sphere (value 0.8 inside) whose edge rises over a few voxels as a sigmoid, plus a soft
// Gaussian blob (peak 0.4) off its centre; background 0. Values stay in 0..1.
PhantomVolume SmoothSphere(int32_t width, int32_t height, int32_t depth,
                           const Placement& placement = {});
// Content placed by a linear map about the grid centre, then moved: the content point u shows at
// grid point centre + matrix (u) + shift (voxels). The identity by default.
struct AffinePlacement {
  double matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double shift[3] = {0, 0, 0};
};

// Three soft Gaussian blobs of different widths and heights at places that lie on no common line
// or plane through the centre: no symmetry, so every turn, shift and stretch shows. Background 0,
// values below 1.
PhantomVolume SmoothBlobs(int32_t width, int32_t height, int32_t depth,
                          const AffinePlacement& placement = {});
// Every voxel the same value.
PhantomVolume Constant(int32_t width, int32_t height, int32_t depth, float value);
// 0, 1, 2, ... in voxel order (a 2 x 2 x 2 gives eight known floats, for byte-exact files).
PhantomVolume Ramp(int32_t width, int32_t height, int32_t depth);
// Uniform noise in 0..1 from a fixed seed: deflate cannot shrink it.
PhantomVolume Noise(int32_t width, int32_t height, int32_t depth, uint32_t seed = 1);
// Two interleaved channels: channel 0 the smooth sphere, channel 1 its inverse 1 - value.
PhantomVolume TwoChannel(int32_t width, int32_t height, int32_t depth);

}  // namespace phantoms
