// atlas/KeyViewInput.h
// What the 2D key views hand on to the scene: their three orientations, and per orientation the
// body area's handlers of pointer events whose position is already in body-area coordinates
// (move, left click, right click; the wheel gets the event as it came), and its drawing of the
// slice through the current position. The scene's slice views
// install their handlers here; a slot left empty does nothing, except drawing, which falls back to
// the key views' own drawing of the scan slice and the atlas outlines (atlasviews/KeyViewDrawing.h).
// GUI thread.
#pragma once

#include <functional>

class BodyArea;
struct MouseEventArgs;

enum class KeyOrientation { kAxial = 0, kSagittal = 1, kCoronal = 2 };

struct KeyViewInput {
  using Handler = std::function<void(BodyArea&, MouseEventArgs&)>;
  Handler mouseMove;
  Handler leftClick;
  Handler rightClick;
  Handler wheel;  // sagittal and coronal; the axial view steps the slice itself
  // Draws the slice with the origin at the area's corner, one unit per scene unit.
  std::function<void(BodyArea&)> drawSlice;
};

// The program's handlers of one orientation; empty until the scene installs them.
KeyViewInput& KeyViewInputOf(KeyOrientation orientation);
