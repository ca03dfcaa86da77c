// atlasviews/Scene.h
// The scene: the atlas of the current body area, the view settings, the 3D camera, the scan
// volume set on screen and what its views share (SceneViews). It switches and loads body areas,
// runs the scene's per-frame update, and saves and restores the scene state as the "Dazo" element.
// A Control outside the control tree: the shell's document owns it, runs its update and draw
// itself and hands it to the forms and views.
// GUI thread, except GetVolumeTexture and SetPendingVolume, which any thread may call under Lock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/mat4x4.hpp>

#include "atlas/BodyArea.h"
#include "atlasviews/Camera.h"
#include "atlasviews/SceneActions.h"
#include "atlasviews/SceneViewLayout.h"
#include "atlasviews/SceneViews.h"
#include "atlas/CurrentDrawSettings.h"
#include "atlas/FrameTimer.h"
#include "atlas/KeyboardMotion.h"
#include "core/LazyLock.h"
#include "gui/Control.h"

class BasicVolumeTexture;  // one scan volume
class SegmentManager;      // the segmentation list
class VolumeTexture;       // the scan volume set; made by the scan loaders

class Scene : public Control {
 public:
  Scene();
  ~Scene() override;

  // The open body area (none while nothing is open; owned here) and the view settings (none
  // before the first area loads).
  BodyArea* CurrentBodyArea() const { return bodyArea; }
  std::shared_ptr<CurrentDrawSettings> Settings() const { return drawSettings; }
  std::shared_ptr<::Camera> SceneCamera() const { return camera; }
  // What the views share and keep between frames.
  SceneViews& Views() { return views_; }
  const SceneViews& Views() const { return views_; }
  // The number of the open area, -1 when none is open.
  int32_t CurrentBodyAreaNumber() const;
  // What the scene's views and forms ask of the program around them (not owned; it must outlive
  // the scene). None: QuietSceneActions. Set before the first volume set becomes current, whose
  // ray caster it makes.
  void SetActions(SceneActions* actions) { actions_ = actions != nullptr ? actions : &quiet_; }
  SceneActions& Actions() const { return *actions_; }

  // Builds and loads body area n with new view settings and a new camera; the slice is fitted
  // into the views' room when LayOutViews gave one.
  virtual void LoadBodyArea(int32_t number);
  // Switches to area n; 0 or less closes the open area (all structures hidden, no volume, the
  // views' pictures of it dropped). The number already open changes nothing.
  virtual void ChangeBodyArea(int32_t number);
  // Writes the open area's alignment when it holds a change that no file holds yet (the
  // alignment tool's Reset); loading or closing an area does so first, and so does the program's
  // end.
  void SaveUnsavedAlignment();

  // Load the template series / the template scan of area `number` (decimal text) from `folder`
  // and put it in the scene: into the current set, or into a new set made pending. False when the
  // scan does not load.
  bool LoadSeriesScan(const std::string& folder, const std::string& number);
  bool LoadTemplateScan(const std::string& folder, const std::string& number);

  void SetPendingVolume(std::shared_ptr<VolumeTexture> volume);
  std::shared_ptr<VolumeTexture> GetVolumeTexture();
  // The scene's segment list, made on the first request (any thread, under Lock).
  std::shared_ptr<SegmentManager> GetSegmentManager();

  // Maps a window point of the axial view into the scene (undoes its pan); nothing without an
  // open area and settings.
  void ToScene(MouseEventArgs& event) const;

  // Gives the main views the part of the window the docked forms leave them (SceneViewLayout.h)
  // and fits the slice into the 2D view's part. The room is kept: when a main view is switched on
  // or off, the next update lays the views out in it again. Nothing is fitted without an open area
  // and settings.
  void LayOutViews(const ViewRect& room);
  // The room the last LayOutViews gave; none before.
  const std::optional<ViewRect>& Room() const { return room_; }
  // The main views the scene draws now.
  ShownViews ShownMainViews() const;
  // Their parts of the window now (the whole window is the room until LayOutViews gives one).
  SceneViewRects ViewRects() const;

  void OnUpdate() override;
  void OnDraw() override;
  // The pointer over the scene: mapped into the scene, then to the body area's 2D and 3D handlers
  // by the table in Scene.cpp (a handler leaves an event that is already handled alone).
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;
  // A right drag goes to segmentation drawing, then turns or pans the 3D view while it is on.
  void OnRightDrag(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;
  // The "Dazo" element: slice, view settings and the shown structures with their colours. An
  // "Object" whose UID is not an integer is skipped (logged).
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  // Restores the scene from a saved scene file (an XML document whose root holds "Dazo"), e.g.
  // "Viewer/Zodu/Dazo<n>.xml" that shows a body area's structures. False (logged) when the file
  // does not read or holds no scene.
  bool LoadSceneFile(const std::string& path);

  float FrameTime = 0;  // smoothed seconds per frame

 protected:
  BodyArea* bodyArea = nullptr;  // owned
  std::shared_ptr<CurrentDrawSettings> drawSettings;
  std::shared_ptr<::Camera> camera;

 private:
  void RebuildSceneTransform();
  void MakePendingVolumeCurrent();
  void AdoptScan(const std::shared_ptr<BasicVolumeTexture>& scan);

  LazyLock lock_;  // guards pending_, volume_ and segments_
  std::shared_ptr<VolumeTexture> pending_;
  std::shared_ptr<VolumeTexture> volume_;
  std::shared_ptr<SegmentManager> segments_;
  glm::dmat4 sceneTransform_{1.0};
  std::optional<ViewRect> room_;  // the views' room, once LayOutViews gave one
  ShownViews laidOut_;            // the views the last LayOutViews laid out
  int32_t seenVolumeChange_ = -1;
  FrameTimer frameTimer_;
  KeyboardMotion keyboard_;
  SceneViews views_;
  QuietSceneActions quiet_;
  SceneActions* actions_ = &quiet_;
};
