// gui/Slider.h
// The toolkit's one-dimensional value control, horizontal or vertical, drawn from the shared
// pictures (two end caps, a stretched track and a handle). Its state is a position from 0 (left
// or top end) to 1 (right or bottom end). Bound to a float of its owner, the position maps
// linearly onto [minimum, maximum] and every change the user makes writes that float at once; a
// float changed elsewhere moves the handle on the next update pass (no clamping either way).
//
// Using it:
//   auto* opacity = new Slider(form, "Opacity", 0, 0, 240, 16, true);  // horizontal
//   opacity->Bind(&alpha, 0.0f, 1.0f, 0.5f);    // value, minimum, maximum, "Set Default" value
//   form->AddChild(opacity);                     // or through a layout's AttachChildren
//   void MyForm::OnChildActivated(Control* child) { if (child == opacity) Apply(alpha); }
// Unbound sliders (the scroll bars of SubView) are read with GetPosition and moved with
// SetPosition.
//
// Input: a left click and every left-drag step put the handle under the pointer; a wheel step
// moves a vertical slider by 1/16 (up towards 0) and is consumed without moving a horizontal one;
// a right click opens the shared context menu "SliderContextMenu" ("Set Minimum", "Set Default",
// "Set Maximum"). Each of these reports to the parent's OnChildActivated with the slider. While the
// left button is held on it, the value is shown beside the pointer.
// XML state: an element named after the slider, <Name Position="0.50000"/>.
// A binding whose minimum equals its maximum leaves the position where it is: no division by
// zero, so no NaN reaches drawing or the XML state.
//
// Ownership: the bound float belongs to the owner and must outlive the binding; the pictures and
// the context menu are shared by every slider for the whole run. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Control.h"

class Slider : public Control {
 public:
  // Position 0.5, unbound, minimum 0, maximum 1, default 0.5. Loads the pictures of its orientation
  // when they are not loaded yet. Does not add itself to the parent's children.
  Slider(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height,
         bool horizontal);

  // ---- Control overrides, in slot order -------------------------------------------------------
  // Refreshes the position from the bound value.
  void OnUpdate() override;
  void OnDraw() override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;
  void OnLeftDrag(MouseEventArgs& event) override;
  void OnRightDrag(MouseEventArgs& event) override;
  void OnMouseWheel(MouseEventArgs& event) override;
  // Saving writes the refreshed position with five decimals; loading takes a numeric "Position"
  // and then, found or not, writes the bound value from the position. False without a node.
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;
  // A horizontal slider takes any width and is one end cap high; a vertical one the other way
  // round. The minimum along the track is two end caps and the track picture.
  int32_t WidthAtLeast(int32_t offered) override;
  int32_t MinimumWidth() override;
  int32_t HeightAtLeast(int32_t offered) override;
  int32_t MinimumHeight() override;

  // ---- Binding and state ----------------------------------------------------------------------
  // Binds the slider to the owner's float (not owned; null unbinds). Sets nothing else: the
  // handle follows the value on the next update or GetPosition.
  void Bind(float* value, float minimum, float maximum, float defaultValue);
  float* BoundValue() const { return value_; }
  float Minimum() const { return minimum_; }
  float Maximum() const { return maximum_; }
  float Default() const { return default_; }
  bool IsHorizontal() const { return horizontal_; }

  // The position after refreshing it from the bound value.
  float GetPosition();
  // Sets the position (not clamped) and writes the bound value from it.
  void SetPosition(float position);
  // The bound value, or the position when unbound.
  float Value();

  // The context-menu choice for this slider ("Set Minimum", "Set Default", "Set Maximum"): writes
  // that value into the bound float and refreshes the position; then, bound or not, reports to the
  // parent. Other texts only report.
  void ChooseFromMenu(const std::string& item);

  // Window-independent geometry, for drawing and its tests.
  // The position for a pointer coordinate `at` along a track starting at `start`, `length` long,
  // with end caps `cap` long: 0 within half a cap of the start, 1 within half a cap of the end.
  static float PositionFromPointer(double at, int32_t start, int32_t length, int32_t cap);
  // The handle's centre along the track, in the slider's own coordinates.
  int32_t HandleCentre();

 protected:
  // Length of an end cap along the track (18 with the program's pictures).
  int32_t CapLength() const;
  // Writes the bound value from the position.
  void WriteBoundValue();
  // Draws the caps, the track and the handle; IncrementalSlider draws its fill before them.
  void DrawTrackAndHandle();
  // The value beside the pointer while the left button is held on the slider.
  void DrawValueBesidePointer();

 private:
  // Takes the pointer's place along the track as the new position; true when the slider took
  // the event (enabled, not yet handled, hovered or under the pointer).
  bool TrackPointer(MouseEventArgs& event);
  bool Accepts(const MouseEventArgs& event);
  // Position from the bound value; unchanged while unbound or while minimum equals maximum.
  void RefreshPosition();

  float position_ = 0.5f;
  float* value_ = nullptr;
  float default_ = 0.5f;
  float minimum_ = 0.0f;
  float maximum_ = 1.0f;
  bool horizontal_;
};
