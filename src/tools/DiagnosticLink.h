// tools/DiagnosticLink.h
// One line of a report heading: a region's text with a check box that says whether the line goes
// into the report text. Hovering highlights its structure and names it; a click opens the
// structure's page (with Shift: shows or hides the structure); a right click opens the shared
// structure menu. Its text is white while hovered or highlighted, the structure's colour while it
// is shown, else light blue.
// Owned by its heading (DiagnosticHeading), which is its parent and hands it events in the
// heading's space. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/Control.h"

class Scene;  // atlasviews/Scene.h

class CheckBox;
class DiagnosticHeading;
class ObjectState;

inline constexpr ColorRGBA kReportLinkColor{128, 128, 255, 255};

class DiagnosticLink : public Control {
 public:
  // The scene it reads and changes; not owned. None: it acts on nothing.
  void SetScene(Scene* scene) { scene_ = scene; }
  // enabled: whether the line starts ticked. UID 0 gives a line without a structure.
  DiagnosticLink(int32_t uid, DiagnosticHeading* heading, const std::string& text, bool enabled);
  ~DiagnosticLink() override;

  // The check box was toggled: the heading hears of it.
  void OnChildActivated(Control* child) override;
  void OnUpdate() override;
  void OnDraw() override;
  void OnMouseMove(MouseEventArgs& event) override;
  void OnLeftClick(MouseEventArgs& event) override;
  void OnRightClick(MouseEventArgs& event) override;

  // Wraps the text into lines that end within width pixels of the link's left edge (no wrapping
  // for width 0 or less), drawn row pixels apart (the heading's row); the link reaches down over
  // every line, so each answers the pointer.
  void WrapTo(int32_t width, int32_t row);
  const std::vector<std::string>& Lines() const { return lines_; }

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool value) { enabled_ = value; }
  ObjectState* State() const { return state_; }
  const ColorRGBA& TextColor() const { return color_; }
  CheckBox* Box() const { return box_.get(); }

 private:
  // The event moved into the link's own space (its check box's parent space).
  MouseEventArgs Local(const MouseEventArgs& event) const;
  int32_t TextLeft() const;
  DiagnosticHeading* heading_;
  bool enabled_;
  std::unique_ptr<CheckBox> box_;
  ObjectState* state_ = nullptr;  // not owned; none for UID 0
  ColorRGBA color_ = kReportLinkColor;
  std::vector<std::string> lines_;  // the text as drawn; joined they give the text back
  int32_t row_ = 0;                 // pixels from one line to the next
 private:
  Scene* scene_ = nullptr;
};
