// atlasviews/BodyAreaPicking.h
// The axial view's mouse handlers over a body area: hover, clicks, drags (drawing or panning) and
// the wheel; the event's x and y are in the scene (Scene::ToScene). GUI thread.
#pragma once

#include "atlas/BodyArea.h"

struct MouseEventArgs;

void OnAxialMouseMove(BodyArea& area, MouseEventArgs& event);
void OnAxialLeftClick(BodyArea& area, MouseEventArgs& event);
void OnAxialRightClick(BodyArea& area, MouseEventArgs& event);
void OnAxialLeftDrag(BodyArea& area, MouseEventArgs& event);
// The event at the current depth goes to the scene's segment list, when there is one.
void OnAxialRightDrag(BodyArea& area, MouseEventArgs& event);
void OnAxialMouseWheel(BodyArea& area, MouseEventArgs& event);
