/*
 * Sets up the OpenGL projection matrix from the shared window state. The perspective functions end
 * in one frustum call that reads the stored aspect ratio, so that ratio must be set first.
 */
#include "gui/Projection.h"

#include <GL/glew.h>

#include <cmath>

#include "gui/ToolkitContext.h"

void SetOrtho2D() {
  const WindowState& state = Toolkit().Window;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Height is passed as the bottom and 0 as the top, which makes y grow downwards.
  glOrtho(0.0, state.Width, state.Height, 0.0, -1024.0, 1024.0);
  glMatrixMode(GL_MODELVIEW);
}

void SetHalfViewport(int width, int x) {
  glViewport(x, 0, width, Toolkit().Window.Height);
  SetOrtho2D();
  // SetOrtho2D has left the model-view matrix selected, so this resets that one and not the
  // projection.
  glLoadIdentity();
}

FrustumHalfExtents PerspectiveHalfExtents(float fovy, float near_plane, float aspect) {
  // Half the angle, in radians: 90 degrees with a near plane at 1 gives y = 1.
  const double y = std::tan(fovy / 2.0 * M_PI / 180.0) * near_plane;
  return {aspect * y, y};
}

void SetPerspective(float fovy, float near_plane, float far_plane) {
  const FrustumHalfExtents half = PerspectiveHalfExtents(fovy, near_plane, Toolkit().Window.Aspect);
  glFrustum(-half.x, half.x, -half.y, half.y, near_plane, far_plane);
}

void SetViewportPerspective(int width, int height) {
  WindowState& state = Toolkit().Window;
  state.Aspect = static_cast<float>(width) / static_cast<float>(height == 0 ? 1 : height);
  glMatrixMode(GL_PROJECTION);
  // glFrustum multiplies onto the current matrix, so without this reset the projections would pile
  // up from call to call.
  glLoadIdentity();
  SetPerspective(WindowState::FieldOfView, WindowState::NearPlane, WindowState::FarPlane);
  glMatrixMode(GL_MODELVIEW);
}

void SetWindowPerspective() { SetViewportPerspective(Toolkit().Window.Width, Toolkit().Window.Height); }
