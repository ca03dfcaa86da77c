// A slice record's answers to the axial view's pointer: hover, click and right click.
#include <algorithm>

#include "atlas/BodyArea.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/SliceRecord.h"
#include "atlas/StructureClick.h"
#include "gui/MouseEventArgs.h"

namespace {
// Falls back to a zoom of 1 while there are no current settings, so hover and right click still
// work then.
float Zoom2D() {
  const std::shared_ptr<CurrentDrawSettings>& settings = CurrentSettings();
  return settings ? settings->Zoom2D : 1.0f;
}
}  // namespace

// Goes from the highest layer down, offering each layer's first crossed structure and then its
// outlines. The handled flag is tested only between layers, so on_outlines still runs for a layer
// whose on_model has just handled the event.
template <typename OnModel, typename OnOutlines>
void SliceRecord::WalkLayers(MouseEventArgs& event, OnModel on_model, OnOutlines on_outlines) const {
  // The pick segment spans the slice's thickness around the pointer: z 30 with thickness 3 runs
  // from 31.5 to 28.5.
  const double half = Owner != nullptr ? Owner->SliceThickness / 2 : 0.5;
  const glm::dvec3 above(event.x, event.y, event.z + half), below(event.x, event.y, event.z - half);
  int64_t highest = 0;
  {
    ScopedLock hold(ObjectStateRegistry::Lock());
    // Cast to signed before subtracting, so an empty list gives -1 instead of wrapping round. The
    // lock is released before the handlers run.
    highest = static_cast<int64_t>(ObjectStateRegistry::LayerLists().size()) - 1;
  }
  // Either side may have more layers: 4 groups and 7 lists start at 6, while 4 groups and 2 lists
  // start at 4, one past the last group, which the size test below skips.
  for (int64_t i = std::max<int64_t>(static_cast<int64_t>(Layers.size()), highest); i >= 0 && !event.handled; --i) {
    const std::vector<ObjectState*> crossed =
        ObjectStateRegistry::StructuresHitBySegment(static_cast<int32_t>(i), above, below);
    if (!crossed.empty()) on_model(crossed.front());
    if (static_cast<size_t>(i) < Layers.size()) on_outlines(Layers[static_cast<size_t>(i)]->Outlines);
  }
}

void SliceRecord::OnHover(MouseEventArgs& event) const {
  WalkLayers(
      event, [&](ObjectState* state) { ObjectStateRegistry::HighlightOnHover(state, event.handled); },
      [&](const std::vector<BezierObject*>& outlines) { HoverOutlines(outlines, event, Zoom2D()); });
  if (!event.handled) ObjectStateRegistry::ClearHighlight(false);
}

void SliceRecord::OnLeftClick(MouseEventArgs& event) const {
  // Without settings the click is left unhandled and the highlight stays as it was.
  if (!CurrentSettings()) return;
  WalkLayers(
      event, [&](ObjectState* state) { HandleStructureClick(state, event); },
      [&](const std::vector<BezierObject*>& outlines) { ClickOutlines(outlines, event, Zoom2D()); });
  if (!event.handled) ObjectStateRegistry::ClearHighlight(false);
}

void SliceRecord::OnRightClick(MouseEventArgs& event) const {
  WalkLayers(
      event,
      [&](ObjectState* state) {
        if (event.handled) return;
        if (TheStructureClickHooks().openMenu) TheStructureClickHooks().openMenu(*state);
        // Set even when no menu hook is installed, so lower layers do not answer the click.
        event.handled = true;
      },
      [&](const std::vector<BezierObject*>& outlines) { ContextClickOutlines(outlines, event, Zoom2D()); });
}
