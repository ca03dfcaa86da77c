// atlasviews/Camera.h
// The 3D navigation model of the scene. Normally it derives the 3D view from the view settings (a
// translation and three rotations) and captures the matrices that picking unprojects with; in the
// free mode it keeps its own orientation and position, turned by yaw and pitch or by three angles
// and moved by the held keys with per-axis acceleration. Held by the scene owner through a shared
// pointer, which the renderers read through the scene. GUI thread only; Apply needs a current GL
// context.
#pragma once

#include <array>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "atlas/CurrentDrawSettings.h"

class Camera {
 public:
  Camera() = default;

  // The standard OpenGL perspective projection: vertical field of view in degrees, aspect
  // width / height, near and far planes.
  void SetPerspective(double field_of_view, double aspect, double near_plane, double far_plane);
  // Applies the 3D view on the current model-view matrix and captures the matrices (GL thread).
  void Apply();
  // Moves the position by the velocity over dt seconds and updates the velocity from the motion
  // request (each component -1, 0 or 1). With no request on an axis its velocity slows towards 0
  // and stops there; with one it grows up to the axis's maximum speed.
  void Advance(double dt, const glm::dvec3& request);
  // Free-mode turns; the caller runs UpdateViewMatrix afterwards. Pitch stays within [-90, 90].
  void TurnYawPitch(double pitch_delta, double yaw_delta);
  void TurnAngles(double a, double b, double c);
  // Rebuilds the view matrix and the axis fields from the orientation and position.
  void UpdateViewMatrix();

  static glm::dmat4 EulerMatrix(double a, double b, double c);
  static glm::dmat4 QuaternionToMatrix(const glm::dquat& q);
  static glm::dquat MatrixToQuaternion(const glm::dmat4& m);

  bool free_initialised = false;
  bool free_mode = false;
  std::shared_ptr<CurrentDrawSettings> settings;  // shared with the scene owner; may be empty
  glm::dvec4 eye{0, 0, 0, 1};
  int turn_mode = 0;  // 0 yaw and pitch, 1 three angles
  double pitch = 0;
  double yaw = 0;
  glm::dvec3 position{0, 0, 0};
  glm::dvec3 right_axis{1, 0, 0};
  glm::dvec3 up_axis{0, 1, 0};
  glm::dvec3 back_axis{0, 0, 1};
  glm::dvec3 acceleration{0, 0, 0};  // units per second squared, per axis
  glm::dvec3 velocity{0, 0, 0};      // units per second, per axis
  glm::dvec3 maximum_speed{0, 0, 0};
  glm::dquat orientation{1, 0, 0, 0};  // identity (w first in glm's constructor)
  glm::dmat4 view_matrix{1.0};
  glm::dmat4 projection_matrix{1.0};
  std::array<int, 4> viewport{0, 0, 0, 0};

 private:
  void CaptureFromSettings();
  void LoadFreeMatrices();
};
