/*
 * Draws slice outlines from client-side vertex arrays with the fixed-function colour.
 * BeginOutlines saves the client array state and finds the program's uniforms, DrawOutlineFilled
 * then picks fill, border or nothing for each outline, and EndOutlines restores the array state.
 * Begin and end must be paired, as they push and pop one stack entry.
 */
#include "atlasviews/OutlineDrawing.h"

#include <GL/glew.h>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/ObjectState.h"
#include "atlasviews/ElementDrawing.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SliceDrawing.h"
#include "gui/GLNesting.h"

namespace {
void DrawVertices(GLenum mode, const std::vector<Point2f>& vertices) {
  if (vertices.empty()) return;
  // The pointer is a client address, so no array buffer may be bound, or GL would read it as an
  // offset into that buffer.
  glVertexPointer(2, GL_FLOAT, sizeof(Point2f), vertices.data());
  glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
}

void SetColor(const Rgba& color, uint8_t alpha) { glColor4ub(color[0], color[1], color[2], alpha); }

bool WireframeOn(const Scene& scene) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  return settings && settings->DrawWireframe;
}
}  // namespace

void BeginOutlines() {
  GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  // Locations belong to one program, so they are looked up at each begin; without a program the
  // former ones stay.
  if (program != 0) {
    Element::Uniforms().highlight = glGetUniformLocation(program, "Highlight");
    Element::Uniforms().showLeft = glGetUniformLocation(program, "ShowLeftSide");
    Element::Uniforms().showRight = glGetUniformLocation(program, "ShowRightSide");
  }
}

void EndOutlines() { GL::PopClientAttrib(); }

void DrawOutlineFilled(const Scene& scene, const BezierObject& outline, float midline) {
  if (outline.State == nullptr) return;
  const bool h = outline.State->Highlighted, l = outline.State->ShowLeft,
             r = outline.State->ShowRight;
  // With the midline at 100, a left-only outline starting at x 120 is skipped, while one starting
  // at 90 crosses over and is drawn. A highlighted outline is never skipped here.
  if (!h && l && !r && outline.MinX > midline) return;
  if (!h && r && !l && outline.MaxX < midline) return;
  if (l || r) {
    Element::SetUniforms(h, l, r);
    FillDrawOutline(outline, h ? SliceColors::kHighlightedOutline : outline.State->Color,
                    scene.Views().outlineAlpha);
    return;
  }
  // Reached only when both sides are hidden.
  if (h || (WireframeOn(scene) && outline.Layer == 0)) {
    Element::SetUniforms(true, outline.Kind != BezierObject::kOpenLine,
                         outline.Kind != BezierObject::kOpenLine);
    LineDrawOutline(outline, h ? SliceColors::kHiddenHighlighted : SliceColors::kHiddenWireframe,
                    scene.Views().outlineAlpha);
  }
}

void FillDrawOutline(const BezierObject& outline, const Rgba& color, uint8_t alpha) {
  SetColor(color, alpha);
  if (outline.Kind == BezierObject::kFilledArea)
    for (const OutlinePrimitive& primitive : outline.FillPrimitives)
      DrawVertices(static_cast<GLenum>(primitive.mode), primitive.vertices);
  if (outline.Points.empty()) return;
  const bool highlighted = outline.State != nullptr && outline.State->Highlighted;
  // The colour passed in serves the fill; the border picks its own. An open line takes the state's
  // colour, or the highlight colour when highlighted or without a state, and a closed border is
  // red or black.
  if (outline.Kind == BezierObject::kOpenLine) {
    SetColor(highlighted || outline.State == nullptr ? SliceColors::kHighlightedOutline
                                                     : outline.State->Color,
             alpha);
  } else {
    SetColor(highlighted ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 255}, alpha);
  }
  // A loop joins the last point to the first; an open line must stay unjoined.
  DrawVertices(outline.Kind == BezierObject::kOpenLine ? GL_LINE_STRIP : GL_LINE_LOOP,
               outline.Points);
}

void LineDrawOutline(const BezierObject& outline, const Rgba& color, uint8_t alpha) {
  SetColor(color, alpha);
  DrawVertices(outline.Kind == BezierObject::kOpenLine ? GL_LINE_STRIP : GL_LINE_LOOP,
               outline.Points);
}
