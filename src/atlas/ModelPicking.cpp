// The model hit tests of picking: segments against the structures' 3D models through their cell
// locators, nearest hits along a view ray, and the structures a segment crosses on a layer.
#include <glm/geometric.hpp>

#include "atlas/ComplexObject.h"
#include "atlas/ObjectState.h"
#include "atlas/ObjectStateRegistry.h"

namespace {
// How far the pick segments are extended to test whether a segment lies inside a closed model.
constexpr double kPickFarAway = 1000000;
// The single-precision maximum, held as a double: the starting distance of the nearest hit.
constexpr double kFloatMax = 3.4028234663852886e38;

bool MeetsModel(const std::shared_ptr<RenderObject>& model, const glm::dvec3& p, const glm::dvec3& q,
                glm::dvec3& point) {
  auto* mesh = dynamic_cast<ComplexObject*>(model.get());
  if (mesh == nullptr) return false;
  double t = 0;
  glm::dvec3 parameters;
  int sub_id = 0;
  return mesh->IntersectSegment(p, q, t, point, parameters, sub_id);
}
}  // namespace

bool ObjectState::SegmentHitsModel(const glm::dvec3& p, const glm::dvec3& q) const {
  glm::dvec3 point;
  for (const auto& model : Models)
    if (MeetsModel(model, p, q, point)) return true;
  return false;
}

bool ObjectState::LineCrossesInside(const glm::dvec3& far_p, const glm::dvec3& p, const glm::dvec3& q,
                                    const glm::dvec3& far_q) const {
  glm::dvec3 point;
  for (const auto& model : Models)
    if (MeetsModel(model, far_p, q, point) && MeetsModel(model, p, far_q, point)) return true;
  return false;
}

bool ObjectState::NearestModelHit(const glm::dvec3& p, const glm::dvec3& q, glm::dvec3& best) const {
  bool hit = false;
  glm::dvec3 point;
  for (const auto& model : Models) {
    if (!MeetsModel(model, p, q, point)) continue;
    hit = true;
    const glm::dvec3 to_point = point - p, to_best = best - p;
    if (glm::dot(to_point, to_point) < glm::dot(to_best, to_best)) best = point;
  }
  return hit;
}

std::vector<ObjectState*> ObjectStateRegistry::StructuresHitBySegment(int32_t layer, const glm::dvec3& p,
                                                                      const glm::dvec3& q) {
  std::vector<ObjectState*> hit;
  ScopedLock hold(Lock());
  const auto& layers = LayerLists();
  if (layer < 0 || static_cast<size_t>(layer) >= layers.size() || p == q) return hit;
  const glm::dvec3 far_p = p + kPickFarAway * glm::normalize(p - q);
  const glm::dvec3 far_q = q + kPickFarAway * glm::normalize(q - p);
  for (ObjectState* state : layers[static_cast<size_t>(layer)]) {
    if (!state->Highlighted && !state->ShowLeft && !state->ShowRight && layer != 1) continue;
    if (state->SegmentHitsModel(p, q) || state->LineCrossesInside(far_p, p, q, far_q)) hit.push_back(state);
  }
  return hit;
}

ObjectState* ObjectStateRegistry::NearestModelHit(const glm::dvec3& near_point, const glm::dvec3& far_point,
                                                  glm::dvec3& hit) {
  glm::dvec3 best(-kFloatMax);
  ObjectState* found = nullptr;
  for (ObjectState* state : ModelStates()) {
    if (!state->Highlighted && !state->ShowLeft && !state->ShowRight) continue;
    glm::dvec3 nearest(kFloatMax);
    if (!state->NearestModelHit(near_point, far_point, nearest)) continue;
    const glm::dvec3 to_hit = nearest - near_point, to_best = best - near_point;
    if (glm::dot(to_hit, to_hit) < glm::dot(to_best, to_best)) {
      best = nearest;
      found = state;
    }
  }
  hit = best;
  return found;
}
