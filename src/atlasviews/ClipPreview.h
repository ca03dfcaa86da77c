// atlasviews/ClipPreview.h
// The clip-plane form's 3D preview: a colour cube (each corner coloured by its own coordinates)
// seen through a camera of its own, cut by the scene's enabled clip plane and closed by its cap,
// so the cap's colours continue the cube's. The cube turns with the scene's 3D view: each update
// copies the scene's 2D/3D switches and rotation angles into the preview's own view settings. A
// left click or drag on the preview is handed to the scene as a right drag (which turns the 3D
// view). Owns its display list, camera and settings. GUI (GL) thread only.
#pragma once

#include <memory>

#include "atlasviews/Camera.h"
#include "atlas/CurrentDrawSettings.h"
#include "gui/Control.h"
#include "gui/GLDisplayList.h"

class Scene;  // atlasviews/Scene.h

class ClipPreview : public Control {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  ClipPreview(Control* parent, int32_t side);

  void OnUpdate() override;
  void OnDraw() override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;

  const CurrentDrawSettings& Settings() const { return *settings_; }

 private:
  void CompileCube();
  void DrawCube();

  GLDisplayList cube_;
  std::shared_ptr<Camera> camera_;
  std::shared_ptr<CurrentDrawSettings> settings_;
 private:
  Scene* scene_ = nullptr;
};
