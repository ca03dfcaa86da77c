/*
 * Sizes a toggle button from its normal picture and caption once, at construction, and chooses
 * between its two pictures at every draw. The caption decides both the layout and the way of
 * drawing.
 */
#include "gui/PictureToggleButton.h"

#include <algorithm>

#include "gui/ToolkitContext.h"

PictureToggleButton::PictureToggleButton(Control* parent, const std::string& name, int32_t top, int32_t left,
                                         int32_t width, int32_t height, int normalPictureId,
                                         int checkedPictureId, const std::string& caption)
    : ToggleButton(parent, name, top, left, caption), drawsCaption(!caption.empty()) {
  // The program's own pictures, whose decoding its tests check; false also without a GL context,
  // where the decoded size still lays the button out.
  (void)normalPicture.LoadResource(normalPictureId);
  (void)checkedPicture.LoadResource(checkedPictureId);
  const int32_t captionWidth = Toolkit().DefaultFont ? Toolkit().DefaultFont->TextWidth(caption) : 0;
  const int32_t lineHeight = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0;
  if (width == 0) {
    width = std::max(normalPicture.ImageWidth(), captionWidth + margins.left + margins.right);
  }
  // With a picture 32 high and a line height of 14, a caption gives 32 + 14 + 6 = 52, no caption
  // gives 32.
  if (height == 0) height = normalPicture.ImageHeight() + (drawsCaption ? lineHeight + 6 : 0);
  SetWidth(width);
  SetHeight(height);
  if (drawsCaption) alignment = kCaptionCenterX | kCaptionBottom;
}

void PictureToggleButton::OnDraw() {
  const GLTexture& picture = DrawsChecked() ? checkedPicture : normalPicture;
  const uint8_t alpha = Toolkit().Window.GuiAlpha;
  if (!drawsCaption) {
    picture.Draw(0, 0, width, height, alpha);
    return;
  }
  DrawFaceAndCaption();
  // Drawn after the face, which would otherwise cover it. Both pictures start from the checked
  // picture's width, so the left edge stays put when the state changes: a button 100 wide with a
  // checked picture 40 wide gives x = 50 - 20 = 30.
  picture.Draw(width / 2 - checkedPicture.ImageWidth() / 2, margins.top, picture.ImageWidth(), picture.ImageHeight(),
               alpha);
}
