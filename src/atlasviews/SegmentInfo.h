// atlasviews/SegmentInfo.h
// One row of the segmentation list: move buttons, a "Visible" toggle (bound inverted to the
// segment's Hidden), a colour swatch that opens the colour picker, and the name box. Any change
// selects the row's segment; the selected segment's row has a blue border.
//
//   [MoveUp / MoveDown]  [Visible]  [colour]  [name ...........]
//
// Holds the segment and the manager by shared pointer, so a row that the form has already taken
// out of the list may finish its handler. Owned by the segmentation form; owns its controls and
// layouts. GUI thread only.
#pragma once

#include <memory>
#include <vector>

#include "gui/Panel.h"

class AutoLayout;
class ColorExample;
class DownButton;
class Segment;
class SegmentColorPick;
class SegmentManager;
class TextBox;
class ToggleButton;
class UpButton;

class SegmentInfo : public Panel {
 public:
  // `colorPick` (not owned; may be null) opens the colour picker for the swatch.
  SegmentInfo(Control* parent, std::shared_ptr<Segment> segment,
              std::shared_ptr<SegmentManager> manager, SegmentColorPick* colorPick);
  ~SegmentInfo() override;

  // The border while the manager's selection is this segment; the swatch takes its colour.
  void OnUpdate() override;
  void OnChildActivated(Control* child) override;

  const std::shared_ptr<Segment>& GetSegment() const { return segment_; }
  UpButton& MoveUpButton() { return *moveUp_; }
  DownButton& MoveDownButton() { return *moveDown_; }
  ToggleButton& VisibleButton() { return *visible_; }
  ColorExample& ColorPreview() { return *colorPreview_; }
  TextBox& NameBox() { return *name_; }

 private:
  std::shared_ptr<Segment> segment_;
  std::shared_ptr<SegmentManager> manager_;
  SegmentColorPick* colorPick_;
  std::unique_ptr<UpButton> moveUp_;
  std::unique_ptr<DownButton> moveDown_;
  std::unique_ptr<ToggleButton> visible_;
  std::unique_ptr<ColorExample> colorPreview_;
  std::unique_ptr<TextBox> name_;
  std::vector<std::unique_ptr<AutoLayout>> layouts_;  // the nested columns; the panel owns the row
};
