// atlasviews/StructureClick.h
// The held-key actions of a click on a structure, and the outline-list hit tests of the slice
// views. The actions that reach forms outside the scene (the text viewer, the info panel) go
// through the scene's actions the caller hands in.
// GUI thread.
#pragma once

#include <vector>

class BezierObject;
class ObjectState;
class SceneActions;  // atlasviews/SceneActions.h
struct MouseEventArgs;

// Held keys -> action (each acts only when none of the other three is held):
//   Shift            toggles the side the click is on (x at or below the area's midline: left)
//   Ctrl             logs "Object Clicked - URL=<uid>" and opens the structure's page
//   Caps Lock        expands the info panel to the structure
//   Alt              opens the colour picker (when there is one) on the structure's colour
//   any of the four  logs "Object Clicked (x=.., y=.., UID=.., L=., R=.)" after the action
//   none             nothing
// The event is marked handled in every case, so nothing behind the structure sees the click.
void HandleStructureClick(ObjectState* state, MouseEventArgs& event, float midline,
                          SceneActions& actions);

// The outline-list tests at the event's point (slice coordinates); the first hit wins. Hover
// highlights it, a click runs the held-key actions, a right click opens the structure menu.
void HoverOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event, float zoom2d,
                   SceneActions& actions);
void ClickOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event, float zoom2d,
                   float midline, SceneActions& actions);
void ContextClickOutlines(const std::vector<BezierObject*>& outlines, MouseEventArgs& event, float zoom2d,
                          SceneActions& actions);
