#include "atlasviews/SliceDrawing.h"

#include <GL/glew.h>

#include <algorithm>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ComplexObject.h"
#include "atlasviews/Displacement.h"
#include "atlasviews/DisplacementForm.h"
#include "atlasviews/MeshDrawing.h"
#include "atlasviews/OutlineDrawing.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SegmentManager.h"
#include "gui/GLNesting.h"
#include "volume/Shader.h"
#include "volume/VolumeRenderer.h"

Rgba& CursorCrosshairColor() {
  static Rgba color = {0, 255, 0, 255};
  return color;
}

Rgba& OutlineColor() {
  static Rgba color = {255, 255, 255, 255};
  return color;
}

namespace {
GLuint CurrentProgram() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return static_cast<GLuint>(program);
}

void SetInt(GLuint program, const char* name, int value) {
  const GLint at = glGetUniformLocation(program, name);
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

void SetSliceUniforms(const Scene& scene, float opacity, float left_opacity, float right_opacity,
                      bool displacement) {
  const GLuint program = CurrentProgram();
  MeshVertexShiftBound() = glm::dvec3(0);
  if (program == 0) return;
  SetInt(program, "Highlight", 1);
  SetInt(program, "ShowLeftSide", 1);
  SetInt(program, "ShowRightSide", 1);
  SetFloat(program, "Opacity", opacity);
  SetFloat(program, "LeftOpacity", left_opacity);
  SetFloat(program, "RightOpacity", right_opacity);
  SetFloat(program, "DepthScale", VolumeRenderer::kDepthScale);
  const SliceExtent& extent = scene.Views().sliceExtent;
  const BodyArea* area = scene.CurrentBodyArea();
  SetFloat(program, "Midline", area != nullptr ? area->Midline : BodyArea::kFirstMidline);
  const DisplacementUniforms moved =
      DisplacementUniformsFor(area != nullptr ? TheDisplacementTool() : nullptr,
                              area != nullptr ? area->PlacementTransform() : glm::dmat4(1.0),
                              glm::dvec3(extent.w, extent.h, extent.d), displacement);
  SetVec3(program, "DisplacementPosition", moved.position.x, moved.position.y, moved.position.z);
  SetVec3(program, "VolumeSize", moved.volumeSize.x, moved.volumeSize.y, moved.volumeSize.z);
  SetFloat(program, "Mass", moved.mass);
  SetFloat(program, "Infil", moved.infil);
  MeshVertexShiftBound() = LargestDisplacement(moved);
}

void SetSliceLight() {
  const GLfloat ambient[4] = {1, 1, 1, 1};
  const GLfloat none[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, none);
  glLightfv(GL_LIGHT0, GL_POSITION, none);
  glLightfv(GL_LIGHT0, GL_SPECULAR, none);
  glMaterialfv(GL_FRONT, GL_SPECULAR, none);
  glMaterialf(GL_FRONT, GL_SHININESS, 2.0f);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
}

void DrawSceneSegments(Scene& scene) {
  const std::shared_ptr<SegmentManager> segments = scene.GetSegmentManager();
  GL::PushMatrix();
  // The light too: the passes after this one draw unlit.
  GL::PushAttrib(GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
  SetSliceUniforms(scene, 1, 1, 1, false);
  SetSliceLight();
  segments->Draw();
  GL::PopAttrib();
  GL::PopMatrix();
}

void DrawOpaqueUnderlay(const std::vector<glm::dvec2>& polygon) {
  GL::PushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  if (ShadersEnabled()) glUseProgram(0);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_3D);
  glColor4ub(0, 0, 0, 255);
  glBegin(GL_POLYGON);
  for (const glm::dvec2& p : polygon) glVertex2d(p.x, p.y);
  glEnd();
  GL::PopAttrib();
}

void DrawCrosshair(const Scene& scene, const double point[3], const Rgba& color, float opacity) {
  const float a = std::min(color[3] / 255.0f, opacity);
  SetSliceUniforms(scene, a, a, a, false);
  const float width = color[3] * 2.5f / 255.0f;
  if (width <= 0) return;  // an invisible crosshair (GL refuses a width of 0)
  glLineWidth(width);
  glColor4ub(color[0], color[1], color[2], static_cast<GLubyte>(a * 255));
  constexpr double kHalf = 25;
  glBegin(GL_LINES);
  for (int axis = 0; axis < 3; ++axis) {
    double from[3] = {point[0], point[1], point[2]}, to[3] = {point[0], point[1], point[2]};
    from[axis] -= kHalf;
    to[axis] += kHalf;
    glVertex3dv(from);
    glVertex3dv(to);
  }
  glEnd();
}

void DrawOutlineList(const Scene& scene, const std::vector<BezierObject*>& outlines,
                     float midline) {
  for (auto it = outlines.rbegin(); it != outlines.rend(); ++it)
    DrawOutlineFilled(scene, **it, midline);
}
