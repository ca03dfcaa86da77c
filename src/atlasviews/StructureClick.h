// atlasviews/StructureClick.h
// The held-key actions of a click on a structure, and the outline-list hit tests of the slice
// views. The actions that reach forms outside the scene (the text viewer, the info panel) go
// through hooks the document installs; an empty hook does nothing.
// GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class BezierObject;
class ObjectState;
struct MouseEventArgs;

struct StructureClickHooks {
  std::function<void(int32_t uid)> openPage;        // Ctrl: the structure's text page
  std::function<void(int32_t uid)> expandInfo;      // Caps Lock: the info panel down to it
  std::function<void(ObjectState& state)> openMenu;   // right click: the structure menu
  // The info panel shows or hides the structure and everything below it in its hierarchy.
  std::function<void(int32_t uid, bool shown)> setSubtreeShown;
};
StructureClickHooks& TheStructureClickHooks();

// Held keys -> action (each acts only when none of the other three is held):
//   Shift            toggles the side the click is on (x at or below the area's midline: left)
//   Ctrl             logs "Object Clicked - URL=<uid>" and opens the structure's page
//   Caps Lock        expands the info panel to the structure
//   Alt              opens the colour picker (when there is one) on the structure's colour
//   any of the four  logs "Object Clicked (x=.., y=.., UID=.., L=., R=.)" after the action
//   none             nothing
// The event is marked handled in every case, so nothing behind the structure sees the click.
void HandleStructureClick(ObjectState* state, MouseEventArgs& event, float midline);

// The outline-list tests at the event's point (slice coordinates); the first hit wins.
void HoverOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event, float zoom2d);
void ClickOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event, float zoom2d,
                   float midline);
void ContextClickOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event, float zoom2d);
