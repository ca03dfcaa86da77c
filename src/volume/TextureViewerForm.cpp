/*
 * Shows an OpenGL texture picked by number, along one of two paths. On update the form parses the
 * typed number and hands it to the picture, which draws it as a 2D texture. With the rectangle
 * type chosen the picture is hidden, and the form's own draw parses the text again and paints in
 * its place. Both paths measure level 0 first and draw nothing when either side is 0.
 */
#include "volume/TextureViewerForm.h"

#include <GL/glew.h>

#include <cstdio>

#include "core/StringHelpers.h"
#include "gui/DropDownBox.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/GLNesting.h"
#include "gui/StretchLayout.h"
#include "gui/TextBox.h"
#include "gui/TexturedQuad.h"
#include "gui/VerticalLayout.h"
#include "gui/ToolkitContext.h"

namespace {
constexpr int32_t kMargin = 7;

// Level-0 size of the texture `number` as `target`; 0 x 0 for a number that names none (the
// errors of asking are discarded). Binds it on the current unit.
void LevelSize(GLenum target, uint32_t number, GLint& width, GLint& height) {
  width = height = 0;
  glBindTexture(target, number);
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &height);
  // Empties the whole error queue, so errors left by earlier GL calls are dropped here too.
  while (glGetError() != GL_NO_ERROR) {
  }
}

// Draws `number` as `target` over (x0, y0)-(x1, y1); s and t run to s1, t1.
void DrawTextureOver(GLenum target, uint32_t number, int s1, int t1, int x0, int y0, int x1,
                     int y1) {
  GL::PushAttrib(GL_ALL_ATTRIB_BITS);
  glEnable(target);
  glColor4ub(255, 255, 255, Toolkit().Window.GuiAlpha);
  glBindTexture(target, number);
  DrawTexturedQuadInt(0, s1, 0, t1, x0, x1, y0, y1);
  GL::PopAttrib();
}
}  // namespace

void TexturePicture::OnDraw() {
  if (texture_number_ == 0) return;
  GLint w = 0, h = 0;
  // LevelSize leaves the texture bound; the saved texture state puts the previous binding back.
  GL::PushAttrib(GL_TEXTURE_BIT);
  LevelSize(GL_TEXTURE_2D, texture_number_, w, h);
  GL::PopAttrib();
  if (w == 0 || h == 0) return;
  const PictureFit fit = FitPicture(GetWidth(), GetHeight(), w, h);
  DrawTextureOver(GL_TEXTURE_2D, texture_number_, 1, 1, fit.x, fit.y, fit.x + fit.width,
                  fit.y + fit.height);
}

TextureViewerForm::TextureViewerForm(Control* parent, const std::string& name, int32_t top,
                                     int32_t left, int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  // Leaves one margin on each side: a form 300 wide gets controls 286 wide.
  OwnChild(textureId_, "", this, "TextTextureID", 0, 0, width - 2 * kMargin, false, false,
           CaseMode::AsTyped);
  OwnChild(textureType_, "", this, "DropTextureType", 0, 0, width - 2 * kMargin);
  textureType_->AddItem(DropDownItem(kTexture2D, kTexture2D));
  textureType_->AddItem(DropDownItem(kTextureRectangle, kTextureRectangle));
  textureType_->SelectFirst();
  OwnChild(picture_, "", this, "PictureTexture", 0, 0, width - 2 * kMargin, width - 2 * kMargin);
  VerticalLayout* column = Content();
  // The picture takes the rest of the form.
  FormRows::Append(column, {textureId_.get(), textureType_.get(),
                            rows_.Stretch(kStretchWidth | kStretchHeight, picture_.get())});
  column->AttachChildren();
  AddChild(picture_.get());  // the stretch cell places the picture but does not attach it
  Layout(kMargin, kMargin);
}

TextureViewerForm::~TextureViewerForm() {
  picture_->SetTextureNumber(0);  // the shown texture belongs to others
}

bool TextureViewerForm::RectangleChosen() {
  return textureType_->GetSelectedValue() == kTextureRectangle;
}

void TextureViewerForm::OnUpdate() {
  Form::OnUpdate();
  const std::string text = textureId_->GetText();
  int number = 0;
  if (IsInteger(text) && std::sscanf(text.c_str(), "%d", &number) == 1)
    picture_->SetTextureNumber(static_cast<uint32_t>(number));
  if (RectangleChosen())
    picture_->Hide();
  else
    picture_->Show();
}

void TextureViewerForm::OnDraw() {
  Form::OnDraw();
  if (!RectangleChosen()) return;
  const std::string text = textureId_->GetText();
  int number = 0;
  // Unlike the 2D path, which keeps the last valid number, text that is not an integer draws
  // nothing here.
  if (!IsInteger(text) || std::sscanf(text.c_str(), "%d", &number) != 1) return;
  GLint w = 0, h = 0;
  GL::PushAttrib(GL_TEXTURE_BIT);
  LevelSize(GL_TEXTURE_RECTANGLE, static_cast<uint32_t>(number), w, h);
  GL::PopAttrib();
  if (w == 0 || h == 0) return;
  // Rectangle textures are addressed in texels, not 0..1, so the size itself is the end
  // coordinate: a 512 x 256 texture runs to s = 512, t = 256, where the 2D path passes 1, 1. There
  // is no FitPicture step here, so the texture is stretched over the full bounds whatever its
  // proportions.
  DrawTextureOver(GL_TEXTURE_RECTANGLE, static_cast<uint32_t>(number), w, h, picture_->GetLeft(),
                  picture_->GetTop(), picture_->Right(), picture_->Bottom());
}
