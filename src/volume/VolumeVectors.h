// volume/VolumeVectors.h
// Three-component values of a voxel grid: counts along x, y, z and millimetre sizes.
#pragma once

#include <cstdint>

struct Vector3i {
  int32_t x = 0, y = 0, z = 0;
};
struct Vector3d {
  double x = 0, y = 0, z = 0;
};
