/*
 * Feeds the structure models and the clip planes into a picture key, value by value in a fixed
 * order.
 */
#include "atlas/ModelPassKey.h"

#include <iterator>

#include <vtkPolyData.h>

#include "atlas/ClipPlaneRecord.h"
#include "atlas/ComplexObject.h"
#include "atlas/ObjectStateRegistry.h"

void AddModelStates(ViewPictureKey& key) {
  // Held for the whole walk, so the layers cannot change under it by code that takes the same
  // lock.
  ScopedLock hold(ObjectStateRegistry::Lock());
  for (const std::vector<ObjectState*>& layer : ObjectStateRegistry::LayerLists()) {
    // The count keeps groupings apart: layers of one and one state add a different sequence than a
    // single layer of two.
    key.Add(static_cast<double>(layer.size()));
    for (const ObjectState* state : layer) {
      key.Add(state);
      const int32_t flags[] = {state->ShowLeft,    state->ShowRight,
                               state->Highlighted, state->Color[0],
                               state->Color[1],    state->Color[2],
                               state->Color[3],    static_cast<int32_t>(state->Models.size())};
      key.Add(flags, static_cast<int32_t>(std::size(flags)));
      for (const auto& model : state->Models) {
        key.Add(model.get());
        // Models of other kinds add only their pointer.
        if (auto* mesh = dynamic_cast<ComplexObject*>(model.get())) {
          const int32_t upload[] = {static_cast<int32_t>(mesh->VertexArray()), mesh->IndexCount()};
          key.Add(upload, 2);
          key.Add(mesh->Mesh().Get());
        }
      }
    }
  }
}

void AddClipPlaneRecords(ViewPictureKey& key) {
  for (const ClipPlaneRecord& record : ClipPlaneRecords()) {
    const int32_t flags[] = {record.enabled, record.plane.number};
    key.Add(flags, 2);
    key.Add(record.plane.equation.data(), 4);
    key.Add(&record.plane.anchor.x, 3);
    // Passes x, y and z together, as glm::vec3 stores them side by side.
    for (const glm::vec3& corner : record.corners) key.Add(&corner.x, 3);
    key.Add(record.opposite.data(), 4);
  }
}
