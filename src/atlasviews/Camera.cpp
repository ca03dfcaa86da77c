/*
 * Keeps the 3D view in one of two ways: composing it from the settings on the GL matrix stack and
 * reading the result back, or loading matrices built from its own orientation and position. Apply
 * picks the way on each call, and the settings way also seeds the free one. The turns change the
 * orientation and Advance the position; UpdateViewMatrix turns both into view_matrix and the three
 * axes along which Advance moves. Matrices are indexed [column][row], as OpenGL lays them out.
 */
#include "atlasviews/Camera.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

namespace {

constexpr double kDegrees = M_PI / 180.0;

// Velocity of one axis after dt seconds without a request: it slows towards 0 and stays there.
double Decelerate(double v, double a, double dt) {
  const double slow = std::abs(a) * dt;
  if (v > 0) return std::max(0.0, v - slow);
  if (v < 0) return std::min(0.0, v + slow);
  return 0;
}

// Distance one axis travels in dt seconds while slowing down; it ends where the axis stops.
double DeceleratingStep(double v, double a, double dt) {
  const double slow = std::abs(a);
  if (v == 0) return 0;
  if (slow == 0) return v * dt;
  const double stop_time = std::abs(v) / slow;
  // With v = 4, a = 2 and dt = 3 the axis stops after 2 s, so the step is 4 * 2 - 2 * 4 / 2 = 4;
  // without this cap the formula would carry it backwards again.
  const double t = std::min(dt, stop_time);
  return v * t - std::copysign(slow, v) * t * t / 2;
}

glm::dvec3 RoundedRow(const glm::dmat4& m, int row) {
  return {static_cast<float>(m[0][row]), static_cast<float>(m[1][row]),
          static_cast<float>(m[2][row])};
}

}  // namespace

void Camera::SetPerspective(double field_of_view, double aspect, double near_plane,
                            double far_plane) {
  const double focal = 1.0 / std::tan(field_of_view * kDegrees / 2);
  projection_matrix = glm::dmat4(0.0);
  projection_matrix[0][0] = focal / aspect;
  projection_matrix[1][1] = focal;
  projection_matrix[2][2] = (near_plane + far_plane) / (near_plane - far_plane);
  projection_matrix[2][3] = -1;
  projection_matrix[3][2] = 2 * far_plane * near_plane / (near_plane - far_plane);
}

void Camera::Apply() {
  // The first call in free mode still takes the settings' view, so free movement starts from that
  // view. Without settings the early return leaves free_initialised alone, and the capture is
  // tried again on the next call.
  if (!free_mode || !free_initialised) {
    if (!settings) return;
    CaptureFromSettings();
  } else {
    LoadFreeMatrices();
  }
  free_initialised = free_mode;
}

void Camera::CaptureFromSettings() {
  // These multiply onto whatever matrix is current, so model-view mode must already be selected,
  // and what that matrix held before becomes part of the captured view.
  glTranslated(settings->TranslateX3D, settings->TranslateY3D, -settings->TranslateZ3D);
  glRotated(90 - settings->Rotate3DVerticalDegrees, -1, 0, 0);
  glRotated(settings->Rotate3DHorizontalDegrees, 0, 0, 1);
  glRotated(settings->Rotate3DRoll, 0, 1, 0);
  glGetDoublev(GL_PROJECTION_MATRIX, glm::value_ptr(projection_matrix));
  glGetDoublev(GL_MODELVIEW_MATRIX, glm::value_ptr(view_matrix));
  glGetIntegerv(GL_VIEWPORT, viewport.data());
  eye = glm::inverse(view_matrix) * glm::dvec4(0, 0, 0, 1);
  position = glm::dvec3(eye);
  orientation = MatrixToQuaternion(view_matrix);
  UpdateViewMatrix();
}

void Camera::LoadFreeMatrices() {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(glm::value_ptr(projection_matrix));
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(glm::value_ptr(view_matrix));
  eye = glm::inverse(view_matrix) * glm::dvec4(0, 0, 0, 1);
}

void Camera::Advance(double dt, const glm::dvec3& request) {
  // From rest, the first call with a request only builds speed: acceleration 2 over 0.5 s gives
  // velocity 1, and the next such call moves 0.5 + 0.25 = 0.75.
  if (glm::length(velocity) != 0) {
    glm::dvec3 step;
    for (int i = 0; i < 3; ++i) {
      if (request[i] == 0) {
        step[i] = DeceleratingStep(velocity[i], acceleration[i], dt);
      } else {
        step[i] = velocity[i] * dt + acceleration[i] * request[i] * dt * dt / 2;
      }
    }
    position += step.x * right_axis + step.y * up_axis + step.z * back_axis;
    UpdateViewMatrix();
  }
  for (int i = 0; i < 3; ++i) {
    if (request[i] == 0) {
      velocity[i] = Decelerate(velocity[i], acceleration[i], dt);
    } else {
      velocity[i] = std::clamp(velocity[i] + acceleration[i] * request[i] * dt, -maximum_speed[i],
                               maximum_speed[i]);
    }
  }
}

void Camera::TurnYawPitch(double pitch_delta, double yaw_delta) {
  yaw += yaw_delta;
  pitch += pitch_delta;
  if (pitch > 90) {
    // Only the part of the turn up to the limit reaches the orientation: from pitch 80, a delta of
    // 20 is cut to 10, which keeps the two in step.
    pitch_delta -= pitch - 90;
    pitch = 90;
  } else if (pitch < -90) {
    pitch_delta -= pitch + 90;
    pitch = -90;
  }
  // The orientation maps world to camera, so a factor on the right turns about the world's z and
  // one on the left about the camera's own x; swapping them would tilt the horizon.
  if (yaw_delta != 0)
    orientation = orientation * glm::angleAxis(yaw_delta * kDegrees, glm::dvec3(0, 0, 1));
  if (pitch_delta != 0)
    orientation = glm::angleAxis(pitch_delta * kDegrees, glm::dvec3(1, 0, 0)) * orientation;
}

void Camera::TurnAngles(double a, double b, double c) {
  orientation = orientation * MatrixToQuaternion(EulerMatrix(a, b, c));
}

void Camera::UpdateViewMatrix() {
  view_matrix = QuaternionToMatrix(orientation);
  right_axis = RoundedRow(view_matrix, 0);
  up_axis = RoundedRow(view_matrix, 1);
  back_axis = RoundedRow(view_matrix, 2);
  view_matrix[3][0] = -glm::dot(right_axis, position);
  view_matrix[3][1] = -glm::dot(up_axis, position);
  view_matrix[3][2] = -glm::dot(back_axis, position);
}

// Turns by c about z first, then by b about x, then by a about y, all in radians.
glm::dmat4 Camera::EulerMatrix(double a, double b, double c) {
  const double sa = std::sin(a), ca = std::cos(a);
  const double sb = std::sin(b), cb = std::cos(b);
  const double sc = std::sin(c), cc = std::cos(c);
  glm::dmat4 m(1.0);
  m[0][0] = sb * sa * sc + cc * ca;
  m[0][1] = sc * cb;
  m[0][2] = sb * ca * sc - cc * sa;
  m[1][0] = sb * sa * cc - sc * ca;
  m[1][1] = cc * cb;
  m[1][2] = sb * ca * cc + sc * sa;
  m[2][0] = cb * sa;
  m[2][1] = -sb;
  m[2][2] = cb * ca;
  return m;
}

glm::dmat4 Camera::QuaternionToMatrix(const glm::dquat& q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  glm::dmat4 m(1.0);
  m[0][0] = 1 - 2 * y * y - 2 * z * z;
  m[0][1] = 2 * x * y + 2 * w * z;
  m[0][2] = 2 * x * z - 2 * w * y;
  m[1][0] = 2 * x * y - 2 * w * z;
  m[1][1] = 1 - 2 * x * x - 2 * z * z;
  m[1][2] = 2 * y * z + 2 * w * x;
  m[2][0] = 2 * x * z + 2 * w * y;
  m[2][1] = 2 * y * z - 2 * w * x;
  m[2][2] = 1 - 2 * x * x - 2 * y * y;
  return m;
}

glm::dquat Camera::MatrixToQuaternion(const glm::dmat4& m) {
  const double candidates[4] = {m[0][0] + m[1][1] + m[2][2], m[0][0] - m[1][1] - m[2][2],
                                m[1][1] - m[0][0] - m[2][2], m[2][2] - m[0][0] - m[1][1]};
  // For a rotation the candidates are 4w²-1, 4x²-1, 4y²-1 and 4z²-1 and sum to zero, so the
  // largest is at least 0 and d at least 0.5, which keeps 0.25 / d bounded. The identity gives 3,
  // -1, -1, -1, hence d = 1 as w.
  int largest = 0;
  for (int i = 1; i < 4; ++i)
    if (candidates[i] > candidates[largest]) largest = i;
  const double d = std::sqrt(candidates[largest] + 1) / 2;
  const double e = 0.25 / d;
  glm::dquat q;
  switch (largest) {
    case 0:
      q = glm::dquat(d, (m[1][2] - m[2][1]) * e, (m[2][0] - m[0][2]) * e, (m[0][1] - m[1][0]) * e);
      break;
    case 1:
      q = glm::dquat((m[1][2] - m[2][1]) * e, d, (m[1][0] + m[0][1]) * e, (m[2][0] + m[0][2]) * e);
      break;
    case 2:
      q = glm::dquat((m[2][0] - m[0][2]) * e, (m[1][0] + m[0][1]) * e, d, (m[2][1] + m[1][2]) * e);
      break;
    default:
      q = glm::dquat((m[0][1] - m[1][0]) * e, (m[2][0] + m[0][2]) * e, (m[2][1] + m[1][2]) * e, d);
      break;
  }
  return q;
}
