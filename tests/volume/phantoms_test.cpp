/*
 * Checks that a placement moves, turns and scales a sphere phantom as asked. MomentsOf reduces a
 * volume to its summed value and its value-weighted centre in voxel indices. The test compares the
 * moments of each placed copy with those of the unplaced base.
 */
#include <gtest/gtest.h>

#include "phantoms/Phantoms.h"

namespace {
struct Moments {
  double mass = 0, x = 0, y = 0, z = 0;
};

Moments MomentsOf(const phantoms::PhantomVolume& v) {
  Moments m;
  for (int32_t z = 0; z < v.depth; ++z)
    for (int32_t y = 0; y < v.height; ++y)
      for (int32_t x = 0; x < v.width; ++x) {
        const double value = v.At(x, y, z);
        m.mass += value;
        m.x += value * x;
        m.y += value * y;
        m.z += value * z;
      }
  m.x /= m.mass;
  m.y /= m.mass;
  m.z /= m.mass;
  return m;
}

// The registration work relies on these: a placed copy moves its content by the placement.
TEST(SmoothSpherePhantom, PlacementMovesTurnsAndScalesTheContent) {
  const phantoms::PhantomVolume base = phantoms::SmoothSphere(48, 48, 32);
  const Moments m0 = MomentsOf(base);
  for (const float value : base.voxels) ASSERT_TRUE(value >= 0 && value <= 1);

  phantoms::Placement shifted;
  shifted.shift[0] = 3;
  shifted.shift[2] = -2;
  const Moments m1 = MomentsOf(phantoms::SmoothSphere(48, 48, 32, shifted));
  EXPECT_NEAR(m1.x - m0.x, 3, 0.05);
  EXPECT_NEAR(m1.y - m0.y, 0, 0.05);
  EXPECT_NEAR(m1.z - m0.z, -2, 0.05);

  phantoms::Placement turned;
  turned.angle_z = 3.14159265358979 / 2;  // the off-centre blob swings from +x to +y
  const Moments m2 = MomentsOf(phantoms::SmoothSphere(48, 48, 32, turned));
  // The grid centre of 48 voxels is (48 - 1) / 2 = 23.5. A quarter turn takes an offset (x, y)
  // from it to (-y, x), hence the crossed axes and the minus sign.
  EXPECT_NEAR(m2.x - 23.5, -(m0.y - 23.5), 0.05);
  EXPECT_NEAR(m2.y - 23.5, m0.x - 23.5, 0.05);

  phantoms::Placement scaled;
  scaled.scale = 1.25;
  EXPECT_NEAR(MomentsOf(phantoms::SmoothSphere(48, 48, 32, scaled)).mass / m0.mass,
              1.25 * 1.25 * 1.25, 0.1);
}
}  // namespace
