// atlasviews/BodyAreaPicking.h
// The axial view's mouse handlers over a body area: hover, clicks, drags (drawing or panning) and
// the wheel; the event's x and y are in the scene (Scene::ToScene). The scene is the area's: it
// gives the view settings, takes the keyboard focus on a click and the segmentation's drags. What
// reaches beyond the scene (highlighted names, menus, pages, the wheel's mode) goes through the
// scene's actions. GUI thread.
#pragma once

#include "atlas/BodyArea.h"

class Scene;
struct MouseEventArgs;

void OnAxialMouseMove(Scene& scene, BodyArea& area, MouseEventArgs& event);
void OnAxialLeftClick(Scene& scene, BodyArea& area, MouseEventArgs& event);
void OnAxialRightClick(Scene& scene, BodyArea& area, MouseEventArgs& event);
void OnAxialLeftDrag(Scene& scene, BodyArea& area, MouseEventArgs& event);
// The event at the current depth goes to the scene's segment list.
void OnAxialRightDrag(Scene& scene, BodyArea& area, MouseEventArgs& event);
// With the wheel stepping slices (SceneActions::WheelStepsSlices) a notch moves one slice; else
// it zooms (Ctrl: turns).
void OnAxialMouseWheel(Scene& scene, BodyArea& area, MouseEventArgs& event);
