// atlasviews/KeyControl3D.h
// The 3D cell of the alignment tool: it clears its rectangle and serves as the surface on which a
// right drag turns the 3D view (handed to the scene owner) and the wheel moves it nearer or
// farther (atlas/ViewDistanceWheel.h). Clicks and left drags only mark the event handled.
// While a mouse button is held, its drawing puts the ray caster at the reduced interaction level,
// as the main 3D view does. GUI thread.
#pragma once

#include "gui/Control.h"

class Scene;  // atlasviews/Scene.h

class KeyControl3D : public Control {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  using Control::Control;

  void OnDraw() override;
  // With a body area in the scene: the scene views' render divisor 2 while the left or right button
  // is held, else 1. Without one the level is left alone. Called by OnDraw.
  void UpdateInteractionLevel() const;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;
  void OnRightDrag(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;
  // Saves nothing.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
 private:
  Scene* scene_ = nullptr;
};
