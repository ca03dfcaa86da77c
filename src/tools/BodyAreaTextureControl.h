// tools/BodyAreaTextureControl.h
// The region of the "3D View" form in which the open body area's 3D view is drawn, apart from the
// main view. While it is shown it keeps the view centred and plain: every update sets the 3D
// translations in x and y to 0 and switches the camera's free navigation and the automatic spin
// off. It clears its rectangle with a perspective of its own size and draws the area's 3D view
// into it. A right drag is the scene owner's; the wheel over it moves the view nearer or farther
// (atlas/ViewDistanceWheel.h) while the 2D view is on. At least 256 x 256. GUI thread.
#pragma once

#include <cstdint>

#include "gui/Control.h"

class Scene;  // atlasviews/Scene.h

class BodyAreaTextureControl : public Control {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  static constexpr int32_t kMinimumSide = 256;

  using Control::Control;

  // ---- Control overrides, in slot order ---------------------------------------------------------
  void OnChildActivated(Control* child) override {}
  void Layout(int32_t marginX, int32_t marginY) override {}
  void OnUpdate() override;
  void OnDraw() override;
  void OnRightDrag(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;
  int32_t MinimumWidth() override { return kMinimumSide; }
  int32_t MinimumHeight() override { return kMinimumSide; }
 private:
  Scene* scene_ = nullptr;
};
