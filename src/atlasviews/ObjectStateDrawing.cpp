// How a structure state draws its 3D models inside an element pass.
#include <vector>

#include "atlas/ComplexObject.h"
#include "atlasviews/ElementDrawing.h"
#include "atlas/ObjectState.h"
#include "atlas/ObjectStateRegistry.h"

namespace {

constexpr Rgba kHighlightBlue = {25, 25, 255, 255};
constexpr Rgba kHiddenHighlightRed = {255, 0, 0, 255};

// The colour the state's models are drawn in; false when they are not drawn.
bool ModelColor(const ObjectState& state, Rgba& color) {
  if (state.ShowLeft || state.ShowRight) {
    Element::SetUniforms(state.Highlighted, state.ShowLeft, state.ShowRight);
    color = state.Highlighted ? kHighlightBlue : state.Color;
    return true;
  }
  if (state.Highlighted) {
    Element::SetUniforms(true, false, false);
    color = kHiddenHighlightRed;
    return true;
  }
  return false;
}

}  // namespace

void ObjectState::Draw() {
  ScopedLock hold(ObjectStateRegistry::Lock());
  Rgba color;
  if (Models.empty() || !ModelColor(*this, color)) return;
  for (const auto& model : Models)
    if (auto* mesh = dynamic_cast<ComplexObject*>(model.get())) mesh->DrawColored(color);
}

void ObjectState::DrawTransformed(const glm::dmat4& matrix) {
  // The clip planes of the clip-plane form join here once it keeps them.
  std::vector<GLClipPlane> planes;
  DrawClippedTransformed(planes, matrix);
}

void ObjectState::DrawClippedTransformed(std::vector<GLClipPlane>& planes, const glm::dmat4& matrix) {
  ScopedLock hold(ObjectStateRegistry::Lock());
  Rgba color;
  if (Models.empty() || !ModelColor(*this, color)) return;
  for (const auto& model : Models)
    if (auto* mesh = dynamic_cast<ComplexObject*>(model.get()))
      mesh->DrawClippedTransformed(color, planes, matrix);
}
