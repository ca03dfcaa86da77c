/*
 * Sets GL light and shader state for the atlas's 2D slice passes and draws the crosshair and
 * outline lists with it. The midline, slice extent and crosshair colour are function-local statics
 * handed out by reference, so a write through an accessor is what later readers see.
 * SetSliceUniforms copies the midline and the extent into whichever program is bound at that
 * moment, so bind the program and store both values before calling it.
 */
#include "atlas/SliceDrawing.h"

#include <GL/glew.h>

#include <algorithm>

#include "atlas/BezierObject.h"

float& Midline() {
  static float midline = 0.5f;
  return midline;
}

SliceExtent& CurrentSliceExtent() {
  static SliceExtent extent;
  return extent;
}

Rgba& CursorCrosshairColor() {
  static Rgba color = {0, 255, 0, 255};
  return color;
}

namespace {
// 2 to the power -14: depth values of the slice passes are scaled into the depth-buffer range.
constexpr float kDepthScale = 6.103515625e-05f;

GLuint CurrentProgram() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return static_cast<GLuint>(program);
}

void SetInt(GLuint program, const char* name, int value) {
  const GLint at = glGetUniformLocation(program, name);
  // The location is -1 when the linked program has no active uniform of that name; skipping it
  // lets one set of calls serve programs that use only some of them.
  if (at >= 0) glProgramUniform1i(program, at, value);
}

void SetFloat(GLuint program, const char* name, float value) {
  const GLint at = glGetUniformLocation(program, name);
  if (at >= 0) glProgramUniform1f(program, at, value);
}

void SetVec3(GLuint program, const char* name, float x, float y, float z) {
  const GLint at = glGetUniformLocation(program, name);
  const float value[3] = {x, y, z};
  if (at >= 0) glProgramUniform3fv(program, at, 1, value);
}
}  // namespace

void SetSliceUniforms(float opacity, float left_opacity, float right_opacity, bool) {
  const GLuint program = CurrentProgram();
  // Program 0 means no shader is bound, so there is nothing to hold the uniforms and the lookups
  // would raise GL errors.
  if (program == 0) return;
  SetInt(program, "Highlight", 1);
  SetInt(program, "ShowLeftSide", 1);
  SetInt(program, "ShowRightSide", 1);
  SetFloat(program, "Opacity", opacity);
  SetFloat(program, "LeftOpacity", left_opacity);
  SetFloat(program, "RightOpacity", right_opacity);
  SetFloat(program, "DepthScale", kDepthScale);
  SetFloat(program, "Midline", Midline());
  const SliceExtent& extent = CurrentSliceExtent();
  SetVec3(program, "DisplacementPosition", 0, 0, 0);
  SetVec3(program, "VolumeSize", extent.w, extent.h, extent.d);
  SetFloat(program, "Mass", 0);
  SetFloat(program, "Infil", 0);
}

// Only the ambient term of light 0 is non-black, so what it adds does not vary with normals or
// with the light's position.
void SetSliceLight() {
  const GLfloat ambient[4] = {1, 1, 1, 1};
  const GLfloat none[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, none);
  glLightfv(GL_LIGHT0, GL_POSITION, none);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glMaterialfv(GL_FRONT, GL_SPECULAR, none);
  glMaterialf(GL_FRONT, GL_SHININESS, 2.0f);
  // Chosen before the enable below, because enabling colour tracking at once copies the current
  // colour into whichever material parameters are selected.
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

void DrawCrosshair(const double point[3], const Rgba& color, float opacity) {
  // The lower of the two opacities wins: colour alpha 128 (about 0.5) with opacity 0.3 gives 0.3.
  // The line width below follows the colour's alpha alone, from 2.5 at 255 down to 0.
  const float a = std::min(color[3] / 255.0f, opacity);
  SetSliceUniforms(a, a, a, false);
  const float width = color[3] * 2.5f / 255.0f;
  if (width <= 0) return;  // an invisible crosshair (GL refuses a width of 0)
  glLineWidth(width);
  glColor4ub(color[0], color[1], color[2], static_cast<GLubyte>(a * 255));
  constexpr double kHalf = 25;
  glBegin(GL_LINES);
  for (int axis = 0; axis < 3; ++axis) {
    // Each pass moves one coordinate only: for point (10, 20, 30), axis 0 draws from (-15, 20, 30)
    // to (35, 20, 30).
    double from[3] = {point[0], point[1], point[2]}, to[3] = {point[0], point[1], point[2]};
    from[axis] -= kHalf;
    to[axis] += kHalf;
    glVertex3dv(from);
    glVertex3dv(to);
  }
  glEnd();
}

void DrawOutlineList(const std::vector<BezierObject*>& outlines) {
  // Drawn back to front, so the first outline of the list is painted last. The pointers are not
  // checked for null here.
  for (auto it = outlines.rbegin(); it != outlines.rend(); ++it) (*it)->DrawFilled();
}
