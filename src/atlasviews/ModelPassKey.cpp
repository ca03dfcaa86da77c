/*
 * Writes the registry's states, their models and the clip-plane records into a view key as a flat
 * run of values, so that two keys can be compared to see whether a pass would draw the same. Both
 * state overloads share one walk under the registry lock and differ in where a look goes. With
 * looks kept out of the key, the caller can tell a recolour from changed models and redraw less.
 */
#include "atlasviews/ModelPassKey.h"

#include <vtkPolyData.h>

#include "atlas/BoxWindowRect.h"
#include "atlas/ComplexObject.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/ClipPlaneRecord.h"
#include "atlasviews/CurrentBoxWindowRect.h"
#include "atlasviews/MeshDrawing.h"

namespace {

StateLook LookOf(const ObjectState& state) {
  return {&state,
          {state.ShowLeft, state.ShowRight, state.Highlighted, state.Color[0], state.Color[1],
           state.Color[2], state.Color[3]}};
}

void AddStates(ViewPictureKey& key, std::vector<StateLook>* looks) {
  ScopedLock hold(ObjectStateRegistry::Lock());
  for (const std::vector<ObjectState*>& layer : ObjectStateRegistry::LayerLists()) {
    // The count separates the layers: {A, B}, {} starts with 2 and {A}, {B} with 1, though both
    // hold the same states in the same order.
    key.Add(static_cast<double>(layer.size()));
    for (const ObjectState* state : layer) {
      key.Add(state);
      const StateLook look = LookOf(*state);
      if (looks != nullptr)
        looks->push_back(look);
      else
        key.Add(look.values.data(), static_cast<int32_t>(look.values.size()));
      key.Add(static_cast<double>(state->Models.size()));
      for (const auto& model : state->Models) {
        key.Add(model.get());
        if (auto* mesh = dynamic_cast<ComplexObject*>(model.get())) {
          // A model can stay at its address while its arrays are uploaded again, so the array name
          // and index count go in too.
          const int32_t upload[] = {static_cast<int32_t>(mesh->VertexArray()), mesh->IndexCount()};
          key.Add(upload, 2);
          key.Add(mesh->Mesh().Get());
        }
      }
    }
  }
}

}  // namespace

void AddModelStates(ViewPictureKey& key) { AddStates(key, nullptr); }

void AddModelStates(ViewPictureKey& key, std::vector<StateLook>& looks) { AddStates(key, &looks); }

void AddClipPlaneRecords(const ClipPlaneRecordSet& records, ViewPictureKey& key) {
  for (const ClipPlaneRecord& record : records) {
    const int32_t flags[] = {record.enabled, record.plane.number};
    key.Add(flags, 2);
    key.Add(record.plane.equation.data(), 4);
    key.Add(&record.plane.anchor.x, 3);
    for (const glm::vec3& corner : record.corners) key.Add(&corner.x, 3);
    key.Add(record.opposite.data(), 4);
  }
}

bool ModelsWindowBox(const ObjectState& state, const glm::dmat4& matrix, WindowBox& box) {
  ScopedLock hold(ObjectStateRegistry::Lock());
  const glm::dvec3 reach = MeshVertexShiftBound();
  WindowBox touched;
  for (const auto& model : state.Models) {
    const auto* mesh = dynamic_cast<const ComplexObject*>(model.get());
    WindowRect rect;
    // Inverted bounds must be caught before widening: min 1, max -1 with a reach of 2 would become
    // -1 to 3 less than expected, a box that looks real.
    if (mesh == nullptr || mesh->BoundsMin().x > mesh->BoundsMax().x ||
        !CurrentBoxWindowRect(mesh->BoundsMin() - reach, mesh->BoundsMax() + reach, matrix, rect))
      continue;
    touched = touched.Joined({rect.x, rect.y, rect.width, rect.height});
  }
  if (touched.Empty()) return false;
  // Written on success alone; on false the caller's box is untouched.
  box = touched;
  return true;
}
