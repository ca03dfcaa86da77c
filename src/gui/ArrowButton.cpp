#include "gui/ArrowButton.h"

#include <GL/glew.h>

#include "gui/GLNesting.h"
#include "gui/TexturedQuad.h"
#include "gui/ToolkitPictures.h"
#include "gui/ToolkitContext.h"

ArrowButton::ArrowButton(Control* parent, const std::string& name, int32_t top, int32_t left,
                         int32_t givenWidth, int32_t givenHeight, int pictureId)
    : Button(parent, name, top, left, ""), pictureId(pictureId) {
  const GLTexture& picture = ToolkitPicture(pictureId);
  SetWidth(givenWidth != 0 ? givenWidth : picture.ImageWidth());
  SetHeight(givenHeight != 0 ? givenHeight : picture.ImageHeight());
}

void ArrowButton::OnDraw() {
  glColor4ub(TintColor.r, TintColor.g, TintColor.b, Toolkit().Window.GuiAlpha);
  GL::EnableTexture2D();
  glBindTexture(GL_TEXTURE_2D, ToolkitPicture(pictureId).Id());
  // s runs from 1 at the left to 0 at the right: the picture is drawn mirrored left to right.
  DrawTexturedQuadInt(1, 0, 0, 1, 0, width, 0, height);
  GL::DisableTexture2D();
}
