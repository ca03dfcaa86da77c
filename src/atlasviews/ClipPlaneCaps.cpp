/*
 * Fills the hole a clip plane leaves in a closed object. For each enabled record it counts the
 * clipped object's faces into the stencil, paints the cap square where the count is off balance,
 * and then draws the clipped object itself. The GL state is pushed first and popped last, so the
 * steps between may switch it freely.
 */
#include "atlasviews/ClipPlaneCaps.h"

#include <GL/glew.h>

#include "atlasviews/GLClipPlaneDrawing.h"
#include "gui/GLNesting.h"

namespace {

void DrawWithMatrixPushed(const std::function<void()>& draw) {
  GL::PushMatrix();
  draw();
  GL::PopMatrix();
}

void LoadPlane(ClipPlaneRecord& record) {
  if (record.plane.number >= 0) EnableClipPlane(record.plane.number, record.plane);
}

void UnloadPlane(const ClipPlaneRecord& record) {
  if (record.plane.number >= 0) glDisable(GL_CLIP_PLANE0 + record.plane.number);
}

// Front faces count up, back faces down, on the clipped object; nothing is written but the stencil.
void CountFaces(ClipPlaneRecord& record, const std::function<void()>& drawClosed) {
  glEnable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  LoadPlane(record);
  glDepthMask(GL_FALSE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Wrapping makes the order of the faces irrelevant. A line of sight through an uncut part goes
  // 127, 128, 127; where the plane removed the front face only the back one counts, leaving 126.
  glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
  glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, ~0u);
  glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
  glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, ~0u);
  DrawWithMatrixPushed(drawClosed);
  // Unloaded here so that the cap square, drawn next, is not cut by the plane.
  UnloadPlane(record);
}

// The cap square, only where the count differs from the clear value.
void DrawCap(const ClipPlaneRecord& record) {
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glStencilFunc(GL_NOTEQUAL, kCapStencilClear, ~0u);
  glBegin(GL_TRIANGLE_FAN);
  for (int corner : {0, 3, 2, 1}) {
    const glm::vec3& v = record.corners[corner];
    glColor3f(v.x, v.y, v.z);
    glVertex3f(v.x, v.y, v.z);
  }
  glEnd();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
}

}  // namespace

void DrawClipPlaneCaps(ClipPlaneRecord& record, const std::function<void()>& drawClosed) {
  if (!record.enabled) return;
  GL::PushAttrib(GL_TRANSFORM_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT |
                 GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  GL::PushMatrix();
  GL::PushAttrib(GL_POLYGON_BIT);
  CountFaces(record, drawClosed);
  DrawCap(record);
  GL::PopAttrib();
  GL::PopMatrix();

  // The cap has already written its depth, so the depth test sorts the object's remaining faces
  // against it.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  LoadPlane(record);
  DrawWithMatrixPushed(drawClosed);
  UnloadPlane(record);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  GL::PopAttrib();
}

bool DrawCappedByClipPlanes(ClipPlaneRecordSet& records, const std::function<void()>& drawClosed) {
  bool any = false;
  for (ClipPlaneRecord& record : records) {
    any = any || record.enabled;
    DrawClipPlaneCaps(record, drawClosed);
  }
  return any;
}
