// atlasviews/BodyAreaPicking.h
// The axial view's mouse handlers over a body area: hover, clicks, drags (drawing or panning) and
// the wheel; the event's x and y are in the scene (Scene::ToScene). What reaches beyond the
// scene (highlighted names, menus, pages, the wheel's mode) goes through `actions`. GUI thread.
#pragma once

#include "atlas/BodyArea.h"

class SceneActions;  // atlasviews/SceneActions.h
struct MouseEventArgs;

void OnAxialMouseMove(BodyArea& area, MouseEventArgs& event, SceneActions& actions);
void OnAxialLeftClick(BodyArea& area, MouseEventArgs& event, SceneActions& actions);
void OnAxialRightClick(BodyArea& area, MouseEventArgs& event, SceneActions& actions);
void OnAxialLeftDrag(BodyArea& area, MouseEventArgs& event, SceneActions& actions);
// The event at the current depth goes to the scene's segment list, when there is one.
void OnAxialRightDrag(BodyArea& area, MouseEventArgs& event);
// With the wheel stepping slices (actions.WheelStepsSlices) a notch moves one slice; else it zooms
// (Ctrl: turns).
void OnAxialMouseWheel(BodyArea& area, MouseEventArgs& event, SceneActions& actions);
