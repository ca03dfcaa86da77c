// atlasviews/SegmentColorPick.h
// Opens the colour picker on a segment's colour and, when the user saves, gives the chosen
// colour to that segment. It keeps the segment itself (not the row that asked), so the choice
// reaches the segment even when the form's rows were rebuilt meanwhile. The picker edits a copy,
// so the segment changes only on "Save". The picker may hold that copy at any time, so the pick
// must live for the whole run: the segmentation form, made once, owns it. GUI thread only.
#pragma once

#include <memory>

#include "gui/ColorRGBA.h"

class Segment;

class SegmentColorPick {
 public:
  SegmentColorPick() = default;
  SegmentColorPick(const SegmentColorPick&) = delete;
  SegmentColorPick& operator=(const SegmentColorPick&) = delete;

  // Nothing without a segment or without the program's colour picker.
  void Open(const std::shared_ptr<Segment>& segment);
  // The picker's "Save": the chosen colour replaces the segment's.
  static void OnSaved(void* pick, const ColorRGBA* chosen);

 private:
  std::shared_ptr<Segment> segment_;
  ColorRGBA edited_;
};
