#include "atlasviews/ObjectStateDrawing.h"

#include <vector>

#include "atlas/ComplexObject.h"
#include "atlas/ObjectState.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/ElementDrawing.h"
#include "atlasviews/MeshDrawing.h"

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

bool ModelsSeeThrough(const ObjectState& state) {
  return (state.ShowLeft || state.ShowRight) && !state.Highlighted && state.Color[3] < 255;
}

void DrawStructureModels(ObjectState& state) {
  ScopedLock hold(ObjectStateRegistry::Lock());
  Rgba color;
  if (state.Models.empty() || !ModelColor(state, color)) return;
  for (const auto& model : state.Models)
    if (auto* mesh = dynamic_cast<ComplexObject*>(model.get())) DrawMeshColored(*mesh, color);
}

void DrawStructureModelsTransformed(ObjectState& state, const glm::dmat4& matrix) {
  // The clip planes of the clip-plane form join here once it keeps them.
  std::vector<GLClipPlane> planes;
  DrawStructureModelsClipped(state, planes, matrix);
}

void DrawStructureModelsClipped(ObjectState& state, std::vector<GLClipPlane>& planes,
                                const glm::dmat4& matrix) {
  ScopedLock hold(ObjectStateRegistry::Lock());
  Rgba color;
  if (state.Models.empty() || !ModelColor(state, color)) return;
  // A colour's alpha makes the models see-through in 3D; the slice views lay their cuts over the
  // scan by their own opacities, which would otherwise take that alpha a second time.
  if (!planes.empty()) color[3] = 255;
  for (const auto& model : state.Models)
    if (auto* mesh = dynamic_cast<ComplexObject*>(model.get()))
      DrawMeshClippedTransformed(*mesh, color, planes, matrix);
}
