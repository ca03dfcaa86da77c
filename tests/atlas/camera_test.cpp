// The camera's matrices, its quaternion conversions, the pitch limit and the held-key motion.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "atlasviews/Camera.h"

namespace {

void ExpectMatrixNear(const glm::dmat4& actual, const glm::dmat4& expected, double tolerance) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "column " << c << " row " << r;
}

TEST(CameraTest, PerspectiveIsTheStandardProjection) {
  struct Case {
    double fov, aspect, near_plane, far_plane;
  };
  for (const Case& c :
       {Case{60, 1280.0 / 1024.0, 0.25, 4096}, Case{90, 1, 1, 100}, Case{30, 0.5, 0.1, 10}}) {
    Camera camera;
    camera.SetPerspective(c.fov, c.aspect, c.near_plane, c.far_plane);
    ExpectMatrixNear(camera.projection_matrix,
                     glm::perspective(glm::radians(c.fov), c.aspect, c.near_plane, c.far_plane),
                     1e-9);
  }
}

TEST(CameraTest, QuaternionsSurviveTheMatrixRoundTrip) {
  // One case per branch of the conversion: w, x, y and z the largest component.
  const glm::dquat cases[] = {
      glm::angleAxis(0.3, glm::normalize(glm::dvec3(1, 2, 3))),
      glm::angleAxis(3.0, glm::dvec3(1, 0, 0)),
      glm::angleAxis(3.0, glm::dvec3(0, 1, 0)),
      glm::angleAxis(3.0, glm::normalize(glm::dvec3(0.1, 0.2, 1))),
      glm::dquat(1, 0, 0, 0),
  };
  for (const glm::dquat& q : cases) {
    const glm::dquat back = Camera::MatrixToQuaternion(Camera::QuaternionToMatrix(q));
    // q and -q are the same rotation.
    const double sign = glm::dot(back, q) < 0 ? -1 : 1;
    EXPECT_NEAR(back.x * sign, q.x, 1e-12);
    EXPECT_NEAR(back.y * sign, q.y, 1e-12);
    EXPECT_NEAR(back.z * sign, q.z, 1e-12);
    EXPECT_NEAR(back.w * sign, q.w, 1e-12);
    ExpectMatrixNear(Camera::QuaternionToMatrix(q), glm::mat4_cast(q), 1e-12);
  }
}

TEST(CameraTest, EulerMatrixIsARotationThatTurnAnglesApplies) {
  const glm::dmat4 m = Camera::EulerMatrix(0.4, -0.7, 1.1);
  ExpectMatrixNear(m * glm::transpose(m), glm::dmat4(1.0), 1e-12);
  EXPECT_NEAR(glm::determinant(m), 1.0, 1e-12);
  Camera camera;
  camera.TurnAngles(0.4, -0.7, 1.1);
  ExpectMatrixNear(Camera::QuaternionToMatrix(camera.orientation), m, 1e-12);
}

TEST(CameraTest, PitchStopsAtNinetyAndTurnsOnlyTheRest) {
  Camera camera;
  camera.TurnYawPitch(85, 0);
  camera.TurnYawPitch(10, 0);
  EXPECT_DOUBLE_EQ(camera.pitch, 90);
  const glm::dquat expected = glm::angleAxis(glm::radians(90.0), glm::dvec3(1, 0, 0));
  EXPECT_NEAR(std::abs(glm::dot(camera.orientation, expected)), 1.0, 1e-12);
  camera.TurnYawPitch(-200, 0);
  EXPECT_DOUBLE_EQ(camera.pitch, -90);
  EXPECT_NEAR(std::abs(glm::dot(camera.orientation, glm::conjugate(expected))), 1.0, 1e-12);
}

TEST(CameraTest, ViewMatrixMovesTheWorldAgainstThePosition) {
  Camera camera;
  camera.TurnYawPitch(0, 90);
  camera.position = {3, 4, 5};
  camera.UpdateViewMatrix();
  const glm::dvec4 seen = camera.view_matrix * glm::dvec4(3, 4, 5, 1);
  EXPECT_NEAR(glm::length(glm::dvec3(seen)), 0, 1e-6);
}

TEST(CameraTest, MotionAcceleratesToTheMaximumAndDeceleratesToRest) {
  // velocity, acceleration, request, dt -> velocity afterwards
  struct Case {
    double v, a, request, dt, expected;
  };
  const Case cases[] = {
      {0.3, 1, 0, 0.5, 0},    // slows to rest, not past it
      {-0.3, 1, 0, 0.5, 0},   // from the other side too
      {0, 1, 0, 0.5, 0},      // at rest it stays at rest
      {0.9, 1, 0, 0.5, 0.4},  // slows by a dt
      {0, 1, 1, 0.5, 0.5},    // a held key accelerates
      {0.8, 1, 1, 0.5, 1.0},  // ... up to the maximum speed
      {-0.8, 1, -1, 0.5, -1.0},
  };
  for (const Case& c : cases) {
    Camera camera;
    camera.acceleration = {c.a, c.a, c.a};
    camera.maximum_speed = {1, 1, 1};
    camera.velocity = {c.v, 0, 0};
    camera.Advance(c.dt, {c.request, 0, 0});
    EXPECT_NEAR(camera.velocity.x, c.expected, 1e-12) << c.v << " " << c.request;
  }
}

TEST(CameraTest, SlowingDownNeverMovesBackwards) {
  Camera camera;
  camera.acceleration = {1, 1, 1};
  camera.maximum_speed = {1, 1, 1};
  camera.velocity = {0.3, 0, 0};
  camera.Advance(0.5, {0, 0, 0});
  // Stops after 0.3 s having travelled 0.3 * 0.3 / 2 along the right axis.
  EXPECT_NEAR(camera.position.x, 0.045, 1e-9);
  camera.Advance(0.5, {0, 0, 0});
  EXPECT_NEAR(camera.position.x, 0.045, 1e-9);
}

}  // namespace
