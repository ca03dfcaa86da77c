#include "gui/PictureButton.h"

#include <algorithm>

#include "gui/ToolkitContext.h"

PictureButton::PictureButton(Control* parent, const std::string& name, int32_t top, int32_t left,
                             int32_t givenWidth, int32_t givenHeight, int normalPictureId,
                             int pressedPictureId, const std::string& caption)
    : Button(parent, name, top, left, caption) {
  // The program's own pictures, whose decoding its tests check; false also without a GL context,
  // where the decoded size still lays the button out.
  (void)normalPicture.LoadResource(normalPictureId);
  (void)pressedPicture.LoadResource(pressedPictureId);
  drawsCaption = !caption.empty();
  const int32_t captionWidth = Toolkit().DefaultFont ? Toolkit().DefaultFont->TextWidth(caption) : 0;
  const int32_t lineHeight = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0;
  SetWidth(givenWidth != 0 ? givenWidth
                           : std::max(normalPicture.ImageWidth(), captionWidth + margins.left + margins.right));
  SetHeight(givenHeight != 0 ? givenHeight
                             : normalPicture.ImageHeight() + (drawsCaption ? lineHeight + 6 : 0));
  if (drawsCaption) alignment = kCaptionCenterX | kCaptionBottom;
}

void PictureButton::OnDraw() {
  const GLTexture& picture = LooksPressed() ? pressedPicture : normalPicture;
  const uint8_t alpha = Toolkit().Window.GuiAlpha;
  if (drawsCaption) {
    Button::OnDraw();
    // Both pictures are centred with the pressed picture's width.
    picture.Draw(width / 2 - pressedPicture.ImageWidth() / 2, margins.top, picture.ImageWidth(),
                 picture.ImageHeight(), alpha);
  } else {
    picture.Draw(0, 0, width, height, alpha);
  }
}
