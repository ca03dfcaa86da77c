// The axial view's pointer handlers: hover, clicks, pan and the wheel.
#include <algorithm>

#include <glm/matrix.hpp>

#include "atlas/BodyArea.h"
#include "atlasviews/DataDazo.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/SegmentManager.h"
#include "gui/CursorShape.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

std::function<bool()>& WheelStepsSlicesHook() {
  static std::function<bool()> hook;
  return hook;
}

namespace {
constexpr double kMaximumRotation = 90;
constexpr float kSmallestZoom = 0.5f, kLargestZoom = 32.0f;
}  // namespace

void BodyArea::ToSliceBottom(MouseEventArgs& event) {
  const double depth = Cursor[2];
  event.z = depth;
  HoverPoint[0] = event.x;
  HoverPoint[1] = event.y;
  HoverPoint[2] = depth;
  const glm::dvec4 slice =
      glm::inverse(PlacementTransform()) * glm::dvec4(event.x, event.y, depth - SliceThickness / 2, 1);
  event.x = slice.x;
  event.y = slice.y;
  event.z = slice.z;
}

void BodyArea::OnAxialMouseMove(MouseEventArgs& event) {
  ObjectStateRegistry::ClearHighlight(true);
  ToSliceBottom(event);
  if (event.handled) return;
  if (SliceRecord* record = CurrentSliceRecord()) record->OnHover(event);
  if (!event.handled) {
    SetCursorShape(kArrowCursor);
    ObjectStateRegistry::ClearHighlight(true);
  }
}

void BodyArea::OnAxialLeftClick(MouseEventArgs& event) {
  Cursor[0] = event.x;
  Cursor[1] = event.y;
  // The keys that step slices and move the cursor go to the scene after a click on its view.
  if (DataDazo* scene = TheDataDazo()) SetKeyboardFocus(scene);
  ToSliceBottom(event);
  if (SliceRecord* record = CurrentSliceRecord()) record->OnLeftClick(event);
  // A tool waiting for a point (the displacement's centre) hears of the click after the structure
  // under it did, and takes the event.
  if (PointPick.Call(Cursor[0], Cursor[1], Cursor[2])) event.handled = true;
}

void BodyArea::OnAxialRightClick(MouseEventArgs& event) {
  Cursor[0] = event.x;
  Cursor[1] = event.y;
  ToSliceBottom(event);
  if (event.handled) return;
  if (SliceRecord* record = CurrentSliceRecord()) record->OnRightClick(event);
}

void BodyArea::OnAxialLeftDrag(MouseEventArgs& event) {
  const double dx = event.dx, dy = event.dy;
  ToSliceBottom(event);
  const std::shared_ptr<CurrentDrawSettings> settings = CurrentSettings();
  if (!event.handled && settings && settings->Enabled2D) {
    // With a drawing tool on, the drag draws on the current slice; otherwise it pans.
    SliceRecord* record =
        settings->AreaOfInterestMode || settings->FreehandMode ? CurrentSliceRecord() : nullptr;
    if (record != nullptr) {
      record->OnDrawingEvent(event);
    } else {
      settings->TranslateX2D += dx;
      settings->TranslateY2D += dy;
    }
  }
  event.handled = true;
}

void BodyArea::OnAxialRightDrag(MouseEventArgs& event) {
  event.z = Cursor[2];
  if (DataDazo* scene = TheDataDazo()) scene->GetSegmentManager()->OnMouse(event);
}

void BodyArea::OnAxialMouseWheel(MouseEventArgs& event) {
  const std::shared_ptr<CurrentDrawSettings> settings = CurrentSettings();
  event.handled = true;
  if (!settings) return;
  const WindowState& window = Toolkit().Window;
  const bool shift = window.IsKeyDown(platform::vk::kShift);
  if (window.IsKeyDown(platform::vk::kControl)) {
    settings->Rotate2DDegrees =
        std::clamp(settings->Rotate2DDegrees + event.wheel * (shift ? 5.0 : 1.0), -kMaximumRotation, kMaximumRotation);
    return;
  }
  if (WheelStepsSlicesHook() && WheelStepsSlicesHook()()) {
    if (event.wheel > 0)
      SliceUp();
    else
      SliceDown();
    return;
  }
  if (!settings->Enabled2D || event.wheel == 0) return;
  const float step = (event.wheel > 0 ? 1.0f : -1.0f) * settings->Zoom2D / 5 / (shift ? 5.0f : 1.0f);
  settings->Zoom2D = std::clamp(settings->Zoom2D + step, kSmallestZoom, kLargestZoom);
}
