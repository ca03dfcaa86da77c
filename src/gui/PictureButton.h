// gui/PictureButton.h
// A button that shows a picture from the program's resources, optionally with a caption under it.
// Without a caption it draws only the picture, stretched over the whole button; with one it draws
// the button's face and caption (centred at the bottom) and the picture at its own size above.
// The pressed picture replaces the normal one while the button looks pressed.
//
// Owns its two pictures (released with it). Does not add itself to its parent's children.
// GUI thread only; the pictures load at construction, so make it on the GL thread (without a
// context only their sizes are known, which is enough for layout).
#pragma once

#include "gui/Button.h"
#include "gui/GLTexture.h"

class PictureButton : public Button {
 public:
  // width 0: the wider of the normal picture and caption width + left and right margins.
  // height 0: the normal picture's height, plus line height + 6 with a caption.
  // Negative sizes become 0. A caption sets the alignment to centred, bottom.
  PictureButton(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                int32_t height, int normalPictureId, int pressedPictureId, const std::string& text);

  void OnDraw() override;

  const GLTexture& NormalPicture() const { return normalPicture; }
  const GLTexture& PressedPicture() const { return pressedPicture; }
  bool DrawsCaption() const { return drawsCaption; }

 protected:
  GLTexture normalPicture;
  GLTexture pressedPicture;
  bool drawsCaption = false;
};
