// atlasviews/KeyControlBase.h
// A 2D key view: a small orthogonal view of the current body area through the current position
// (axial, sagittal or coronal, atlasviews/KeyControlViews.h). It turns the pointer into body-area
// positions for the scene, and in the alignment tool's modes pans itself (PanMode) or moves the
// atlas (AlignMode); five drag handles rotate the scan volume set and scale the atlas.
//
// Per orientation (h, v: the body axes shown across and up the view):
//   view      h v   rotation axis   angle applied   RotationTotal   align drag (h, v)
//   axial     x y   z               +(dx + dy)      -(dx + dy)      +dx/2, +dy/2
//   sagittal  y z   x               -(dx + dy)      +(dx + dy)      +dx/2, -dy/2
//   coronal   x z   y               +(dx + dy)      -(dx + dy)      +dx/2, -dy/2
// A pan drag adds (dx/2, dy/2) to KeyPan's h and v components in every view.
// Handles (top, left; w, h the view's size): "RotateRight" (0, w-32), "ResizeLeft" (h/2-16, 0),
// "ResizeRight" (h/2-16, w-32), "ResizeTop" (0, w/2-16), "ResizeBottom" (h-32, w/2-16); a drag
// of ResizeRight adds dx/150 to AlignScale h (ResizeLeft subtracts; Top and Bottom the same with
// dy on v); a right click sets that scale back to 1 (on RotateRight: undoes the rotation since
// the last reset).
//
// Every handler advances DisplayChangeCount. The atlas alignment file is written when a button is
// released over the view or a handle (a click, or the release that ends a drag), so a drag writes
// once; moves, wheel steps and drag steps write it only while the area holds a change no file
// holds yet (the alignment tool's Reset).
//
// The body area is the scene owner's, refreshed every update; not owned. Owns its handles.
// GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <glm/mat4x4.hpp>

#include "atlas/KeyViewCut.h"
#include "atlas/KeyViewInput.h"
#include "atlasviews/PassLayer.h"
#include "gui/Control.h"

class Scene;  // atlasviews/Scene.h

class BodyArea;
class DragButton;

class KeyControlBase : public Control {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  static constexpr int32_t kHandleSize = 32;
  static constexpr double kResizeStep = 150;  // pixels of drag per unit of scale
  enum Handle { kRotateRight = 0, kResizeLeft, kResizeRight, kResizeTop, kResizeBottom };

  KeyControlBase(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height, KeyOrientation orientation);
  ~KeyControlBase() override;

  void OnUpdate() override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;
  // A right drag whose right button is up is handled as a right click.
  void OnRightDrag(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;
  // Saves nothing.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  int32_t MinimumWidth() override { return width; }
  int32_t MinimumHeight() override { return height; }

  // The event (parent space) as a body-area point; false, nothing converted, while the view has
  // no area or no usable scale (an extent of 0: the view matrix would be singular).
  bool ToBodyArea(const MouseEventArgs& event, MouseEventArgs& converted) const;

  KeyOrientation Orientation() const { return orientation_; }
  BodyArea* Area() const { return area_; }
  // Centred body-area coordinates of the view's plane to the control's pixels.
  const glm::dmat4& ViewMatrix() const { return viewMatrix_; }
  // Pixels per scene unit; 0 while unusable.
  double ViewScale() const { return scale_; }
  DragButton* HandleButton(Handle handle) const { return handles_[handle]; }

  // The negated sum of the rotations applied by "RotateRight" since the last reset.
  float RotationTotal = 0;

 private:
  struct Axes {
    int horizontal, vertical;  // body axis indices
    bool verticalUp;           // the view's vertical axis grows upward
    double rotationAxis[3];
    double rotationSign;
    double alignVerticalSign;
  };
  static const Axes& AxesOf(KeyOrientation orientation);
  bool IsAxial() const { return orientation_ == KeyOrientation::kAxial; }

  // Counts the display change, and writes the alignment file on a button release or while the
  // area holds an unsaved change.
  void Finish(bool release);
  // Hands the converted event to one of the scene's handlers.
  void Pass(const KeyViewInput::Handler& handler, const MouseEventArgs& event);
  void MoveAction(MouseEventArgs& event);
  void LeftClickAction(MouseEventArgs& event);
  void RightClickAction(MouseEventArgs& event);
  void PlaceHandles();
  // The scan volume set's transform times a rotation by `degrees` about the view's axis.
  void RotateVolumeSet(double degrees);

  void OnHandleLeftClick(DragButton* handle, MouseEventArgs& event);
  void OnHandleRightClick(DragButton* handle, MouseEventArgs& event);
  void OnHandleLeftDrag(DragButton* handle, MouseEventArgs& event);

  KeyOrientation orientation_;
  BodyArea* area_ = nullptr;
  glm::dmat4 viewMatrix_{1.0};
  double scale_ = 0;
  std::array<DragButton*, 5> handles_{};
  KeyViewCut cut_;  // the sagittal and coronal views' cut through the outlines
  PassLayer models_;  // and their models cut there
 private:
  Scene* scene_ = nullptr;
};
