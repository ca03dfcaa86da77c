// tools/TextPageElements.h
// The passive elements of a text viewer page: a text run (TextInfo, a label in the toolkit's text
// colour), a picture (PictureInfo) and a horizontal rule (HR, a 2-pixel line across its middle
// that never takes the pointer). Text runs and pictures hand the wheel to the page so that it
// scrolls wherever the pointer is. Owned by their page (TextControl). GUI thread only.
#pragma once

#include <string>

#include "gui/Label.h"
#include "gui/PictureControl.h"

class TextInfo : public Label {
 public:
  TextInfo(Control* parent, const std::string& text);
  void OnMouseWheel(MouseEventArgs& event) override;
};

class PictureInfo : public PictureControl {
 public:
  // Empty until a picture is loaded (PictureControl::SetPicture).
  explicit PictureInfo(Control* parent);
  void OnMouseWheel(MouseEventArgs& event) override;
};

class HR : public Control {
 public:
  // height: the rule's box; the line is drawn across its middle.
  HR(Control* parent, int32_t width, int32_t height);
  bool Contains(const MouseEventArgs& event) override;  // always false
  void OnDraw() override;
};
