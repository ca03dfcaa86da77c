#include "atlasviews/SliceRecordPicking.h"

#include <algorithm>

#include "atlas/BodyArea.h"
#include "atlas/DrawnElements.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlas/SliceRecord.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SceneActions.h"
#include "atlasviews/StructureClick.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

namespace {
float Zoom2D(const Scene& scene) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  return settings ? settings->Zoom2D : 1.0f;
}

bool ShiftHeld() { return Toolkit().Window.IsKeyDown(platform::vk::kShift); }

// The area-of-interest tool draws only while no modifier is held; with one the click test runs.
bool DrawsAreaOfInterest(const CurrentDrawSettings& settings) {
  const WindowState& window = Toolkit().Window;
  return settings.AreaOfInterestMode && !window.IsKeyDown(platform::vk::kShift) &&
         !window.IsKeyDown(platform::vk::kControl) && !window.IsKeyDown(platform::vk::kMenu);
}

// The area-of-interest tool's and the freehand tool's answer to one event (OnSliceDrawingEvent).
void DrawAreaOfInterest(SliceRecord& record, MouseEventArgs& event,
                        const CurrentDrawSettings& settings);
void DrawFreehand(SliceRecord& record, MouseEventArgs& event, const CurrentDrawSettings& settings);

// Runs on_model for the first structure whose model crosses the slice at the point and then
// on_outlines for the layer's outlines, from the highest layer down, until the event is handled.
template <typename OnModel, typename OnOutlines>
void WalkLayers(const SliceRecord& record, MouseEventArgs& event, OnModel on_model,
                OnOutlines on_outlines) {
  const double half = record.Owner != nullptr ? record.Owner->SliceThickness / 2 : 0.5;
  const glm::dvec3 above(event.x, event.y, event.z + half), below(event.x, event.y, event.z - half);
  int64_t highest = 0;
  {
    ScopedLock hold(ObjectStateRegistry::Lock());
    highest = static_cast<int64_t>(ObjectStateRegistry::LayerLists().size()) - 1;
  }
  const int64_t layers = static_cast<int64_t>(record.Layers.size());
  for (int64_t i = std::max<int64_t>(layers, highest); i >= 0 && !event.handled; --i) {
    const std::vector<ObjectState*> crossed =
        ObjectStateRegistry::StructuresHitBySegment(static_cast<int32_t>(i), above, below);
    if (!crossed.empty()) on_model(crossed.front());
    if (i < layers) on_outlines(record.Layers[static_cast<size_t>(i)]->Outlines);
  }
}
}  // namespace

void OnSliceHover(const Scene& scene, SliceRecord& record, MouseEventArgs& event) {
  SceneActions& actions = scene.Actions();
  WalkLayers(
      record, event,
      [&](ObjectState* state) {
        ObjectStateRegistry::HighlightOnHover(state, event.handled, actions);
      },
      [&](const std::vector<BezierObject*>& outlines) {
        HoverOutlines(outlines, event, Zoom2D(scene), actions);
      });
  // A move with the button up ends the freehand stroke. The move that repeats a release (its
  // button changed) is not a release of its own: taken as one it would make the area's drawn
  // element a second time, from the emptied strokes, and so delete the element just made.
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (settings && settings->FreehandMode && !event.leftDown && !event.leftChanged)
    OnSliceDrawingEvent(scene, record, event);
  if (!event.handled) ObjectStateRegistry::ClearHighlight(false, actions);
}

void OnSliceLeftClick(const Scene& scene, SliceRecord& record, MouseEventArgs& event) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (!settings) return;
  if (DrawsAreaOfInterest(*settings)) {
    if (!record.AreaStrokes) return;
    DrawAreaOfInterest(record, event, *settings);
    return;
  }
  // Straight to the freehand tool, not back through OnDrawingEvent: with the eraser on and the
  // freehand tool off, that would hand the event back here for ever.
  if (settings->FreehandErase || (settings->FreehandMode && ShiftHeld())) {
    DrawFreehand(record, event, *settings);
    return;
  }
  const float midline = record.Midline();
  SceneActions& actions = scene.Actions();
  WalkLayers(
      record, event,
      [&](ObjectState* state) { HandleStructureClick(state, event, midline, actions); },
      [&](const std::vector<BezierObject*>& outlines) {
        ClickOutlines(outlines, event, Zoom2D(scene), midline, actions);
      });
  if (!event.handled) ObjectStateRegistry::ClearHighlight(false, actions);
}

void OnSliceRightClick(const Scene& scene, const SliceRecord& record, MouseEventArgs& event) {
  SceneActions& actions = scene.Actions();
  WalkLayers(
      record, event,
      [&](ObjectState* state) {
        if (event.handled) return;
        actions.OpenStructureMenu(*state);
        event.handled = true;
      },
      [&](const std::vector<BezierObject*>& outlines) {
        ContextClickOutlines(outlines, event, Zoom2D(scene), actions);
      });
}

void OnSliceDrawingEvent(const Scene& scene, SliceRecord& record, MouseEventArgs& event) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (!settings) return;
  if (DrawsAreaOfInterest(*settings)) {
    // Only the slice current at the last layout gets area strokes there; a slice reached since
    // (stepped to, or a copy's neighbour) gets them when a drag starts on it, or it could not be
    // drawn on at all.
    if (!record.AreaStrokes && event.dragStarted) record.NewDrawMode();
    if (record.AreaStrokes) DrawAreaOfInterest(record, event, *settings);
  } else if (settings->FreehandMode) {
    DrawFreehand(record, event, *settings);
  } else {
    OnSliceLeftClick(scene, record, event);
  }
}

namespace {
void DrawAreaOfInterest(SliceRecord& record, MouseEventArgs& event,
                        const CurrentDrawSettings& settings) {
  if (event.leftDown)
    record.AreaStrokes->AddPoint(static_cast<float>(event.x), static_cast<float>(event.y),
                                 &settings);
  else if (event.leftChanged)
    FinalizeDrawnElement(record);
  event.handled = true;
}

void DrawFreehand(SliceRecord& record, MouseEventArgs& event, const CurrentDrawSettings& settings) {
  const float x = static_cast<float>(event.x), y = static_cast<float>(event.y);
  if (!event.leftDown && !event.leftChanged)
    record.FreehandStrokes.NewPiece();
  else if (settings.FreehandErase || ShiftHeld())
    record.FreehandStrokes.EraseAt(x, y, &settings);
  else
    record.FreehandStrokes.AddPoint(x, y, &settings);
  event.handled = true;
}
}  // namespace
