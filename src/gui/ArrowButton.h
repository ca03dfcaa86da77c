// gui/ArrowButton.h
// The common part of UpButton and DownButton: a button without face or caption that draws one
// program-wide 16 x 16 arrow picture (gui/ToolkitPictures.h) over its whole rectangle. The picture
// is loaded by the first button of its kind and never released.
// Does not add itself to its parent's children. GUI thread only.
#pragma once

#include "gui/Button.h"

class ArrowButton : public Button {
 public:
  void OnDraw() override;

 protected:
  // width or height 0: the picture's size.
  ArrowButton(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
              int32_t height, int pictureId);

 private:
  int pictureId;
};
