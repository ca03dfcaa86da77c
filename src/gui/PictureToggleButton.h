// gui/PictureToggleButton.h
// A toggle button drawn from two resource pictures: the normal one, and the checked one while it
// is drawn as checked. With a caption it draws the toggle button's face and caption (centred at
// the bottom) and the picture at its own size above; without one, only the picture, stretched
// over the whole button. Sizes follow the picture button's rules (gui/PictureButton.h).
// Owns its two pictures. GUI thread only; make it on the GL thread (without a context only the
// pictures' sizes are known, which is enough for layout).
#pragma once

#include "gui/GLTexture.h"
#include "gui/ToggleButton.h"

class PictureToggleButton : public ToggleButton {
 public:
  // width 0: the wider of the normal picture and caption width + left and right margins.
  // height 0: the normal picture's height, plus line height + 6 with a caption.
  // Negative sizes become 0. A caption sets the alignment to centred, bottom.
  PictureToggleButton(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                      int32_t height, int normalPictureId, int checkedPictureId, const std::string& caption);

  void OnDraw() override;

  bool DrawsCaption() const { return drawsCaption; }

 private:
  GLTexture normalPicture;
  GLTexture checkedPicture;
  bool drawsCaption;
};
