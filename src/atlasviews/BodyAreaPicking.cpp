/*
 * Turns mouse events over the axial view into hover and cursor points, panning, turning, zooming
 * and slice steps. Hover, clicks and left drags share one helper that rewrites the event from
 * scene to slice coordinates in place, and the current slice's record, if there is one, then gets
 * the event. Whatever needs the scene position must therefore be read before that helper runs.
 * Right drags and the wheel bypass it.
 */
#include "atlasviews/BodyAreaPicking.h"

#include <algorithm>

#include <glm/matrix.hpp>

#include "atlas/BodyArea.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SceneActions.h"
#include "atlasviews/SegmentManager.h"
#include "atlasviews/SliceRecordPicking.h"
#include "gui/CursorShape.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

namespace {
constexpr double kMaximumRotation = 90;
constexpr float kSmallestZoom = 0.5f, kLargestZoom = 32.0f;
}  // namespace

// The slice set-up of every axial handler: event z, hover point, event into slice coordinates.
static void ToSliceBottom(BodyArea& area, MouseEventArgs& event) {
  const double depth = area.Cursor[2];
  event.z = depth;
  area.HoverPoint[0] = event.x;
  area.HoverPoint[1] = event.y;
  area.HoverPoint[2] = depth;
  // Half a thickness off the cursor's depth gives the slice's bottom face: at depth 10 with
  // thickness 4 the point has z 8 before the inverse placement is applied.
  const glm::dvec4 slice = glm::inverse(area.PlacementTransform()) *
                           glm::dvec4(event.x, event.y, depth - area.SliceThickness / 2, 1);
  event.x = slice.x;
  event.y = slice.y;
  event.z = slice.z;
}

void OnAxialMouseMove(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  SceneActions& actions = scene.Actions();
  ObjectStateRegistry::ClearHighlight(true, actions);
  ToSliceBottom(area, event);
  // An event handled earlier still moves the hover point and clears the highlight, but reaches no
  // structure.
  if (event.handled) return;
  if (SliceRecord* record = area.CurrentSliceRecord()) OnSliceHover(scene, *record, event);
  if (!event.handled) {
    SetCursorShape(kArrowCursor);
    ObjectStateRegistry::ClearHighlight(true, actions);
  }
}

void OnAxialLeftClick(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  // The cursor keeps scene coordinates, so it is set before ToSliceBottom overwrites x and y.
  area.Cursor[0] = event.x;
  area.Cursor[1] = event.y;
  // The keys that step slices and move the cursor go to the scene after a click on its view.
  SetKeyboardFocus(&scene);
  ToSliceBottom(area, event);
  if (SliceRecord* record = area.CurrentSliceRecord()) OnSliceLeftClick(scene, *record, event);
  // A tool waiting for a point (the displacement's centre) hears of the click after the structure
  // under it did, and takes the event.
  if (area.PointPick.Call(area.Cursor[0], area.Cursor[1], area.Cursor[2])) event.handled = true;
}

void OnAxialRightClick(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  area.Cursor[0] = event.x;
  area.Cursor[1] = event.y;
  ToSliceBottom(area, event);
  if (event.handled) return;
  if (SliceRecord* record = area.CurrentSliceRecord()) OnSliceRightClick(scene, *record, event);
}

void OnAxialLeftDrag(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  // The movement stays in scene units, as the pan needs; ToSliceBottom converts only the position.
  const double dx = event.dx, dy = event.dy;
  ToSliceBottom(area, event);
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  if (!event.handled && settings && settings->Enabled2D) {
    // With a drawing tool on, the drag draws on the current slice; otherwise it pans.
    SliceRecord* record = settings->AreaOfInterestMode || settings->FreehandMode
                              ? area.CurrentSliceRecord()
                              : nullptr;
    if (record != nullptr) {
      OnSliceDrawingEvent(scene, *record, event);
    } else {
      settings->TranslateX2D += dx;
      settings->TranslateY2D += dy;
    }
  }
  event.handled = true;
}

void OnAxialRightDrag(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  // Only the depth is filled in; x and y reach the segments in scene coordinates.
  event.z = area.Cursor[2];
  scene.GetSegmentManager()->OnMouse(event);
}

void OnAxialMouseWheel(Scene& scene, BodyArea& area, MouseEventArgs& event) {
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  event.handled = true;
  if (!settings) return;
  const WindowState& window = Toolkit().Window;
  const bool shift = window.IsKeyDown(platform::vk::kShift);
  if (window.IsKeyDown(platform::vk::kControl)) {
    settings->Rotate2DDegrees =
        std::clamp(settings->Rotate2DDegrees + event.wheel * (shift ? 5.0 : 1.0), -kMaximumRotation, kMaximumRotation);
    return;
  }
  if (scene.Actions().WheelStepsSlices()) {
    if (event.wheel > 0)
      area.SliceUp();
    else
      area.SliceDown();
    return;
  }
  if (!settings->Enabled2D || event.wheel == 0) return;
  // The step is a fifth of the current zoom, whatever the wheel's amount: from 2.0 a turn up gives
  // 2.4, or 2.08 with Shift. Turning back down from 2.4 gives 1.92, so opposite turns do not
  // cancel exactly.
  const float step = (event.wheel > 0 ? 1.0f : -1.0f) * settings->Zoom2D / 5 / (shift ? 5.0f : 1.0f);
  settings->Zoom2D = std::clamp(settings->Zoom2D + step, kSmallestZoom, kLargestZoom);
}
