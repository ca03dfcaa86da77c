// How an outline draws itself on its slice: fill primitives and border, by its structure's state.
#include <GL/glew.h>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlasviews/DataDazo.h"
#include "atlasviews/ElementDrawing.h"
#include "atlas/ObjectState.h"
#include "atlas/SliceDrawing.h"
#include "gui/GLNesting.h"

namespace {
void DrawVertices(GLenum mode, const std::vector<Point2f>& vertices) {
  if (vertices.empty()) return;
  glVertexPointer(2, GL_FLOAT, sizeof(Point2f), vertices.data());
  glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size()));
}

void SetColor(const Rgba& color) { glColor4ub(color[0], color[1], color[2], OutlineAlpha()); }

bool WireframeOn() {
  const std::shared_ptr<CurrentDrawSettings>& settings = CurrentSettings();
  return settings && settings->DrawWireframe;
}
}  // namespace

void BezierObject::BeginOutlines() {
  GL::PushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  if (program != 0) {
    Element::Uniforms().highlight = glGetUniformLocation(program, "Highlight");
    Element::Uniforms().showLeft = glGetUniformLocation(program, "ShowLeftSide");
    Element::Uniforms().showRight = glGetUniformLocation(program, "ShowRightSide");
  }
}

void BezierObject::EndOutlines() { GL::PopClientAttrib(); }

void BezierObject::DrawFilled() const {
  if (State == nullptr) return;
  const bool h = State->Highlighted, l = State->ShowLeft, r = State->ShowRight;
  const float m = Midline();
  if (!h && l && !r && MinX > m) return;
  if (!h && r && !l && MaxX < m) return;
  if (l || r) {
    Element::SetUniforms(h, l, r);
    FillDraw(h ? SliceColors::kHighlightedOutline : State->Color);
    return;
  }
  if (h || (WireframeOn() && Layer == 0)) {
    Element::SetUniforms(true, Kind != kOpenLine, Kind != kOpenLine);
    LineDraw(h ? SliceColors::kHiddenHighlighted : SliceColors::kHiddenWireframe);
  }
}

void BezierObject::FillDraw(const Rgba& color) const {
  SetColor(color);
  if (Kind == kFilledArea)
    for (const OutlinePrimitive& primitive : FillPrimitives)
      DrawVertices(static_cast<GLenum>(primitive.mode), primitive.vertices);
  if (Points.empty()) return;
  const bool highlighted = State != nullptr && State->Highlighted;
  if (Kind == kOpenLine) {
    SetColor(highlighted || State == nullptr ? SliceColors::kHighlightedOutline : State->Color);
  } else {
    SetColor(highlighted ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 255});
  }
  DrawVertices(Kind == kOpenLine ? GL_LINE_STRIP : GL_LINE_LOOP, Points);
}

void BezierObject::LineDraw(const Rgba& color) const {
  SetColor(color);
  DrawVertices(Kind == kOpenLine ? GL_LINE_STRIP : GL_LINE_LOOP, Points);
}
