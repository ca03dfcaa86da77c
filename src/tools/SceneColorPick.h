// tools/SceneColorPick.h
// Opens the program's colour picker on one of the scene's program-wide colours (the crosshair's,
// the 3D outline's). The picker edits a copy in its own colour type; Follow, run every frame by the
// owner, writes the copy into the scene's colour while the picker still edits it, so every change
// shows at once and the picker's close box (which restores the first colour) puts it back.
// One pick serves one picker, so opening on another colour leaves the first where it stands.
// Owned by the form that opens it, for the whole run (the picker may hold the copy at any time).
// GUI thread only.
#pragma once

#include "atlas/CurrentDrawSettings.h"
#include "gui/ColorRGBA.h"

class SceneColorPick {
 public:
  SceneColorPick() = default;
  SceneColorPick(const SceneColorPick&) = delete;
  SceneColorPick& operator=(const SceneColorPick&) = delete;

  // Opens the picker on `color` (not owned; a program-wide colour), without a callback. Nothing
  // without the program's colour picker.
  void Open(Rgba& color);
  // While the picker edits this pick's copy: the scene's colour takes the copy.
  void Follow();

  const Rgba* Target() const { return target_; }

 private:
  Rgba* target_ = nullptr;
  ColorRGBA edited_;
};
