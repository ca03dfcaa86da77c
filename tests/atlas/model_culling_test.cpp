// What the clipped model draws leave out: a box wholly on the cut-away side of a plane (under the
// model's matrix and the plane's anchor), the window rectangle a box can cover, and how far the
// displacement tool can carry a vertex out of its box.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "atlas/BoxWindowRect.h"
#include "atlas/Displacement.h"
#include "atlas/GLClipPlane.h"

namespace {

// The slab a slice view keeps: depth -2 to 0 (planes z + 2 >= 0 and -z >= 0).
std::vector<GLClipPlane> Slab() {
  std::vector<GLClipPlane> planes(2);
  planes[0].equation = {0, 0, 1, 2};
  planes[1].equation = {0, 0, -1, 0};
  return planes;
}

TEST(ModelCulling, OnlyBoxesWhollyBehindOnePlaneAreLeftOut) {
  const glm::dmat4 identity(1.0);
  const glm::dmat4 lowered = glm::translate(identity, glm::dvec3(0, 0, -10));
  const struct {
    glm::dvec3 min, max;
    glm::dmat4 matrix;
    bool away;
    const char* what;
  } cases[] = {
      {{0, 0, -1}, {5, 5, -0.5}, identity, false, "inside the slab"},
      {{0, 0, -5}, {5, 5, 5}, identity, false, "through the slab"},
      {{0, 0, 0}, {5, 5, 3}, identity, false, "touching its top"},
      {{0, 0, 0.5}, {5, 5, 3}, identity, true, "above it"},
      {{0, 0, -9}, {5, 5, -2.5}, identity, true, "below it"},
      {{0, 0, 9}, {5, 5, 11}, lowered, false, "moved into it by the matrix"},
      {{0, 0, -1}, {5, 5, -0.5}, lowered, true, "moved out of it by the matrix"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoxClippedAway(c.min, c.max, c.matrix, Slab()), c.away) << c.what;

  std::vector<GLClipPlane> anchored = Slab();
  for (GLClipPlane& plane : anchored) plane.anchor = {0, 0, 10};  // the slab at depth 8 to 10
  EXPECT_FALSE(BoxClippedAway({0, 0, 9}, {1, 1, 9.5}, identity, anchored));
  EXPECT_TRUE(BoxClippedAway({0, 0, -1}, {1, 1, -0.5}, identity, anchored));
  EXPECT_FALSE(BoxClippedAway({0, 0, 100}, {1, 1, 200}, identity, {})) << "no plane cuts anything";
}

// A 200 x 100 window with the window-sized projection: one unit a pixel, the origin at the lower
// left.
TEST(ModelCulling, TheWindowRectangleCoversTheProjectedBoxWithAPixelToSpare) {
  const glm::ivec4 viewport(0, 0, 200, 100);
  const glm::dmat4 ortho = glm::ortho(0.0, 200.0, 0.0, 100.0, -1024.0, 1024.0);
  // The rectangle holds the box's pixels with at most two to spare on a side, and stays inside.
  const struct {
    glm::dvec3 min, max;
    bool seen;
    int left, bottom, right, top;  // the box's pixels, clipped to the window
    const char* what;
  } cases[] = {
      {{10, 20, 0}, {30.5, 40, 5}, true, 10, 20, 31, 40, "inside"},
      {{-50, -50, 0}, {10, 10, 0}, true, 0, 0, 10, 10, "over the corner"},
      {{150, 90, 0}, {400, 300, 0}, true, 150, 90, 200, 100, "over the opposite corner"},
      {{300, 10, 0}, {400, 20, 0}, false, 0, 0, 0, 0, "right of the window"},
      {{10, -90, 0}, {20, -5, 0}, false, 0, 0, 0, 0, "below it"},
  };
  for (const auto& c : cases) {
    WindowRect rect;
    ASSERT_EQ(BoxWindowRect(c.min, c.max, ortho, viewport, rect), c.seen) << c.what;
    if (!c.seen) continue;
    EXPECT_LE(rect.x, c.left) << c.what;
    EXPECT_GE(rect.x, std::max(0, c.left - 2)) << c.what;
    EXPECT_LE(rect.y, c.bottom) << c.what;
    EXPECT_GE(rect.y, std::max(0, c.bottom - 2)) << c.what;
    EXPECT_GE(rect.x + rect.width, c.right) << c.what;
    EXPECT_LE(rect.x + rect.width, std::min(200, c.right + 2)) << c.what;
    EXPECT_GE(rect.y + rect.height, c.top) << c.what;
    EXPECT_LE(rect.y + rect.height, std::min(100, c.top + 2)) << c.what;
  }

  // Perspective: a box around the eye may cover anything.
  const glm::dmat4 perspective = glm::perspective(glm::radians(60.0), 2.0, 0.25, 4096.0);
  WindowRect rect;
  ASSERT_TRUE(BoxWindowRect({-1, -1, -1}, {1, 1, 1}, perspective, viewport, rect));
  EXPECT_EQ(rect.width, 200);
  EXPECT_EQ(rect.height, 100);
  ASSERT_TRUE(BoxWindowRect({-1, -1, -11}, {1, 1, -9}, perspective, viewport, rect));
  EXPECT_LT(rect.width, 200) << "a box in front of the eye covers only its part";
}

TEST(ModelCulling, TheDisplacementReachIsTheMassOfATenthOfTheVolumeWhileItInfiltrates) {
  DisplacementUniforms moved;
  moved.volumeSize = {100, 80, 10};
  moved.mass = -2;
  moved.infil = 0.5f;
  const glm::dvec3 reach = LargestDisplacement(moved);
  EXPECT_DOUBLE_EQ(reach.x, 20);
  EXPECT_DOUBLE_EQ(reach.y, 16);
  EXPECT_DOUBLE_EQ(reach.z, 2);
  moved.infil = 0;
  EXPECT_EQ(LargestDisplacement(moved), glm::dvec3(0)) << "nothing moves without infiltration";
}

}  // namespace
