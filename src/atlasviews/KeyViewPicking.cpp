/*
 * Turns pointer events on the key views into actions on the body area and the scene. A cut handler
 * first pins the event to the view's plane and rewrites it in slice coordinates, then looks for a
 * structure in the refreshed cross-section, and falls back on the slice record at the depth the
 * view reported. Handlers sit in the per-orientation slots as one named functor type carrying the
 * scene, by which clearing tells one scene's handlers from another's. The current position is
 * shared through the area's cursor, which clicks and the wheel write.
 */
#include "atlasviews/KeyViewPicking.h"

#include <cmath>

#include <glm/matrix.hpp>

#include "atlas/BodyArea.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/BodyAreaPicking.h"
#include "atlasviews/Scene.h"
#include "atlasviews/SceneActions.h"
#include "atlasviews/SliceRecordPicking.h"
#include "atlasviews/StructureClick.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

namespace {

// Every other orientation counts as coronal here, so axial events must not reach the cut handlers.
bool IsSagittal(KeyOrientation orientation) { return orientation == KeyOrientation::kSagittal; }

float Zoom2D(const Scene& scene) {
  // The settings can be absent, in which case the zoom is 1; the local pointer keeps them alive
  // while the value is read.
  const std::shared_ptr<CurrentDrawSettings> settings = scene.Settings();
  return settings ? settings->Zoom2D : 1.0f;
}

bool ClickKeyHeld() {
  const WindowState& window = Toolkit().Window;
  return window.IsKeyDown(platform::vk::kControl) || window.IsKeyDown(platform::vk::kShift) ||
         window.IsKeyDown(platform::vk::kMenu) || window.IsKeyDown(platform::vk::kCapital);
}

// The set-up of every cut handler: the point on the view's plane, the cursor (clicks) and the
// hover point moved there, the event brought into slice coordinates. Returns the view depth.
double ToSlicePoint(BodyArea& area, KeyOrientation orientation, MouseEventArgs& event,
                    bool move_cursor) {
  // A cut view shows one plane, so the coordinate across it comes from the cursor: x on the
  // sagittal view, y on the coronal.
  if (IsSagittal(orientation))
    event.x = area.Cursor[0];
  else
    event.y = area.Cursor[1];
  // Copied before the event is overwritten below, since cursor, hover point and the returned depth
  // stay in body-area coordinates.
  const double view[3] = {event.x, event.y, event.z};
  for (int i = 0; i < 3; ++i) {
    if (move_cursor) area.Cursor[i] = view[i];
    area.HoverPoint[i] = view[i];
  }
  // The placement carries slice coordinates to the area, so its inverse leads back; the fourth
  // component 1 lets its translation apply.
  const glm::dvec4 slice =
      glm::inverse(area.PlacementTransform()) * glm::dvec4(view[0], view[1], view[2], 1);
  event.x = slice.x;
  event.y = slice.y;
  event.z = slice.z;
  return view[2];
}

// The structure whose cross-section lies under the point (slice coordinates). The cut's runs sit
// on the rows of their outlines' slices and are drawn half a slice either side, so the point's
// depth counts on the row it is drawn over.
ObjectState* StructureUnder(BodyArea& area, KeyOrientation orientation,
                            const MouseEventArgs& event) {
  const bool sagittal = IsSagittal(orientation);
  // The cut must be brought to this position before it is searched.
  if (sagittal)
    area.UpdateSagittalCut(event.x);
  else
    area.UpdateCoronalCut(event.y);
  const double thickness = area.SliceThickness > 0 ? area.SliceThickness : 1;
  // Rounds to the nearest row: with thickness 3, a depth of 7 gives 2.33, hence row 6, and 7.6
  // gives 2.53, hence row 9.
  const float row =
      static_cast<float>(std::lround(event.z / thickness)) * static_cast<float>(thickness);
  return BodyArea::FindCrossing(sagittal ? area.SagittalCut : area.CoronalCut,
                                sagittal ? event.y : event.x, row);
}

// Null for an index outside the list, which includes the 0 that SliceIndexAtDepth returns when
// there are no records.
SliceRecord* RecordAt(BodyArea& area, int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(area.SliceRecords.size())
             ? area.SliceRecords[index].get()
             : nullptr;
}

}  // namespace

int32_t SliceIndexAtDepth(BodyArea& area, double depth, bool move_depth) {
  if (area.SliceRecords.empty()) {
    if (move_depth) area.GoToSlice((area.FirstSliceNumber() + area.LastSliceNumber()) / 2);
    return 0;
  }
  // Takes the depth in body-area coordinates, so callers pass what ToSlicePoint returned and not
  // event.z.
  const int32_t index = area.NearestSliceIndex(area.SliceNumberAt(depth));
  if (move_depth) area.GoToSlice(area.SliceRecords[index]->SliceNumber);
  return index;
}

void OnCutMouseMove(Scene& scene, BodyArea& area, KeyOrientation orientation,
                    MouseEventArgs& event) {
  const double depth = ToSlicePoint(area, orientation, event, false);
  if (ObjectState* found = StructureUnder(area, orientation, event)) {
    ObjectStateRegistry::HighlightOnHover(found, event.handled, scene.Actions());
    return;
  }
  // Passing false keeps the current depth, so merely hovering never changes the slice shown.
  if (SliceRecord* record = RecordAt(area, SliceIndexAtDepth(area, depth, false)))
    OnSliceHover(scene, *record, event);
}

void OnCutLeftClick(Scene& scene, BodyArea& area, KeyOrientation orientation,
                    MouseEventArgs& event) {
  const double depth = ToSlicePoint(area, orientation, event, true);
  if (ClickKeyHeld()) {
    if (ObjectState* found = StructureUnder(area, orientation, event))
      ClickOutlines(found->Outlines, event, Zoom2D(scene), area.Midline, scene.Actions());
    else if (SliceRecord* record = RecordAt(area, SliceIndexAtDepth(area, depth, true)))
      OnSliceLeftClick(scene, *record, event);
  }
  // Called with or without a key held, and after any move to a slice, so it receives the cursor as
  // that left it. A false result leaves the event's handled flag alone.
  if (area.PointPick.Call(area.Cursor[0], area.Cursor[1], area.Cursor[2])) event.handled = true;
}

void OnCutRightClick(Scene& scene, BodyArea& area, KeyOrientation orientation,
                     MouseEventArgs& event) {
  const double depth = ToSlicePoint(area, orientation, event, true);
  if (ObjectState* found = StructureUnder(area, orientation, event)) {
    scene.Actions().OpenStructureMenu(*found);
  } else if (SliceRecord* record = RecordAt(area, SliceIndexAtDepth(area, depth, true))) {
    OnSliceRightClick(scene, *record, event);
  }
  // Set whether or not anything was found, unlike on a left click.
  event.handled = true;
}

void OnCutWheel(Scene&, BodyArea& area, KeyOrientation orientation, MouseEventArgs& event) {
  ObjectStateRegistry::CountDisplayChange();
  // Only the sign of the wheel counts: 120 and 240 both step by 1.
  area.Cursor[IsSagittal(orientation) ? 0 : 1] += event.wheel > 0 ? 1.0 : -1.0;
  event.handled = true;
}

namespace {
// One slot's handler for one scene; named so that a scene can find its own handlers again.
struct SceneKeyHandler {
  using Action = void (*)(Scene&, BodyArea&, KeyOrientation, MouseEventArgs&);
  // Not owned; every event dereferences it.
  Scene* scene;
  KeyOrientation orientation;
  Action action;
  void operator()(BodyArea& area, MouseEventArgs& event) const {
    action(*scene, area, orientation, event);
  }
};

void AxialMove(Scene& s, BodyArea& a, KeyOrientation, MouseEventArgs& e) {
  OnAxialMouseMove(s, a, e);
}
void AxialLeft(Scene& s, BodyArea& a, KeyOrientation, MouseEventArgs& e) {
  OnAxialLeftClick(s, a, e);
}
void AxialRight(Scene& s, BodyArea& a, KeyOrientation, MouseEventArgs& e) {
  OnAxialRightClick(s, a, e);
}

// Each slot that InstallKeyViewHandlers fills must be listed, or clearing would leave a handler
// pointing at a scene that may be gone.
constexpr KeyViewInput::Handler KeyViewInput::*kHandlerSlots[] = {
    &KeyViewInput::mouseMove, &KeyViewInput::leftClick, &KeyViewInput::rightClick,
    &KeyViewInput::wheel};
}  // namespace

void InstallKeyViewHandlers(Scene& scene) {
  KeyViewInput& axial = KeyViewInputOf(KeyOrientation::kAxial);
  // Assignment replaces whatever handler the slot held, another scene's included. The axial wheel
  // slot is left as it is.
  axial.mouseMove = SceneKeyHandler{&scene, KeyOrientation::kAxial, AxialMove};
  axial.leftClick = SceneKeyHandler{&scene, KeyOrientation::kAxial, AxialLeft};
  axial.rightClick = SceneKeyHandler{&scene, KeyOrientation::kAxial, AxialRight};
  for (KeyOrientation orientation : {KeyOrientation::kSagittal, KeyOrientation::kCoronal}) {
    KeyViewInput& cut = KeyViewInputOf(orientation);
    cut.mouseMove = SceneKeyHandler{&scene, orientation, OnCutMouseMove};
    cut.leftClick = SceneKeyHandler{&scene, orientation, OnCutLeftClick};
    cut.rightClick = SceneKeyHandler{&scene, orientation, OnCutRightClick};
    cut.wheel = SceneKeyHandler{&scene, orientation, OnCutWheel};
  }
}

void ClearKeyViewHandlers(const Scene& scene) {
  for (KeyOrientation orientation :
       {KeyOrientation::kAxial, KeyOrientation::kSagittal, KeyOrientation::kCoronal}) {
    KeyViewInput& input = KeyViewInputOf(orientation);
    for (KeyViewInput::Handler KeyViewInput::*slot : kHandlerSlots) {
      // Yields null for an empty slot or a callable of another type, so foreign handlers survive,
      // as do those a later scene has installed over this one's.
      const SceneKeyHandler* handler = (input.*slot).target<SceneKeyHandler>();
      if (handler != nullptr && handler->scene == &scene) input.*slot = nullptr;
    }
  }
}
