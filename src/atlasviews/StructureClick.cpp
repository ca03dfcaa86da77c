/*
 * Turns a pointer event over a slice into an action on one structure. The outline functions look
 * for the first pickable outline under the point and pass its structure on: to the registry for a
 * hover, to HandleStructureClick for a click, to the scene's actions for a right click. The
 * event's handled flag ties them together, as each one leaves a handled event alone and so the
 * first taker wins.
 */
#include "atlasviews/StructureClick.h"

#include "atlas/BezierObject.h"
#include "atlas/ObjectState.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/SceneActions.h"
#include "atlasviews/StructureMenu.h"
#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/MouseEventArgs.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"

namespace {
// Whether the outline answers hit tests: shown, highlighted, or a hidden outline of layer 0.
bool Pickable(const BezierObject& outline) {
  // Refusing an outline without a structure here lets the callers of FirstHit use hit->State
  // without a null test.
  if (outline.State == nullptr) return false;
  const ObjectState& state = *outline.State;
  return state.ShowLeft || state.ShowRight || state.Highlighted || outline.Layer == 0;
}

// The first pickable outline hit at the event's point, or none.
BezierObject* FirstHit(const std::vector<BezierObject*>& outlines, const MouseEventArgs& event,
                       float zoom2d) {
  // List order decides between overlapping outlines: the earliest hit is returned and later ones
  // are not tested.
  for (BezierObject* outline : outlines)
    if (Pickable(*outline) &&
        outline->HitTest(static_cast<float>(event.x), static_cast<float>(event.y), zoom2d))
      return outline;
  return nullptr;
}
}  // namespace

void HandleStructureClick(ObjectState* state, MouseEventArgs& event, float midline,
                          SceneActions& actions) {
  if (event.handled || state == nullptr) return;
  const WindowState& window = Toolkit().Window;
  const bool shift = window.IsKeyDown(platform::vk::kShift);
  const bool ctrl = window.IsKeyDown(platform::vk::kControl);
  const bool caps = window.IsKeyDown(platform::vk::kCapital);
  const bool alt = window.IsKeyDown(platform::vk::kMenu);
  // The flags add up as 0 or 1, so Shift with Ctrl gives 2: no action branch runs, but the log
  // line below is still written.
  const int held = shift + ctrl + caps + alt;
  if (held == 1 && shift) {
    // A click exactly on the midline counts as left: with midline 100, x = 100 flips ShowLeft and
    // x = 100.5 flips ShowRight.
    if (event.x <= midline)
      SetObjectVisibility(state, true, false, !state->ShowLeft, false);
    else
      SetObjectVisibility(state, false, true, false, !state->ShowRight);
  } else if (held == 1 && ctrl) {
    Log("Object Clicked - URL=" + IntToString(state->Uid));
    actions.OpenStructurePage(state->Uid);
  } else if (held == 1 && caps) {
    actions.ExpandInfoTo(state->Uid);
  } else if (held == 1 && alt) {
    OpenStructureColorPicker(*state);
  }
  if (held > 0)
    Log("Object Clicked (x=" + DoubleToString(event.x) + ", y=" + DoubleToString(event.y) +
        ", UID=" + IntToString(state->Uid) + ", L=" + (state->ShowLeft ? "1" : "0") +
        ", R=" + (state->ShowRight ? "1" : "0") + ")");
  event.handled = true;
}

void HoverOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event, float zoom2d,
                   SceneActions& actions) {
  if (!event.handled)
    if (BezierObject* hit = FirstHit(outlines, event, zoom2d))
      ObjectStateRegistry::HighlightOnHover(hit->State, event.handled, actions);
  // This also runs when the list had no hit, so a miss clears the highlights even if the caller
  // has further lists to try.
  if (!event.handled) ObjectStateRegistry::ClearHighlight(false, actions);
}

void ClickOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event, float zoom2d,
                   float midline, SceneActions& actions) {
  // WalkLayers calls this for a layer even when a model of that layer has just taken the click;
  // without the test one click could act twice.
  if (event.handled) return;
  if (BezierObject* hit = FirstHit(outlines, event, zoom2d))
    HandleStructureClick(hit->State, event, midline, actions);
}

void ContextClickOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event,
                          float zoom2d, SceneActions& actions) {
  if (event.handled) return;
  if (BezierObject* hit = FirstHit(outlines, event, zoom2d)) {
    actions.OpenStructureMenu(*hit->State);
    event.handled = true;
  }
}
