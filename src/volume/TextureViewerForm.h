// volume/TextureViewerForm.h
// A small diagnostic form that shows any OpenGL texture by its number (render textures of the
// framebuffers, volume textures) as a 2D texture ("PictureTexture") or as a rectangle texture,
// which the form draws itself in the picture's place. The shown texture belongs to others: the
// viewer never deletes it.
//
// Made once by the document as "TextureViewerForm", hidden; owns its controls. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Form.h"
#include "gui/FormRows.h"
#include "gui/PictureControl.h"

class DropDownBox;
class TextBox;

// A picture control that shows a texture it does not own, fitted into its bounds.
class TexturePicture : public PictureControl {
 public:
  using PictureControl::PictureControl;
  void OnDraw() override;
  void SetTextureNumber(uint32_t number) { texture_number_ = number; }
  uint32_t TextureNumber() const { return texture_number_; }

 private:
  uint32_t texture_number_ = 0;
};

class TextureViewerForm : public Form {
 public:
  static constexpr const char* kTexture2D = "GL_TEXTURE_2D";
  static constexpr const char* kTextureRectangle = "GL_TEXTURE_RECTANGLE";

  TextureViewerForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                    int32_t width, int32_t height, bool hasCloseBox = true);
  ~TextureViewerForm() override;

  // Reads the number from "TextTextureID" (a text that is not an integer keeps the last one) and
  // hides the picture while a rectangle texture is chosen.
  void OnUpdate() override;
  // With a rectangle texture chosen: the texture over the picture's rectangle, its whole pixel
  // extent scaled in; a number that names no texture draws nothing.
  void OnDraw() override;

  TextBox* TextureIdBox() const { return textureId_.get(); }
  DropDownBox* TextureTypeBox() const { return textureType_.get(); }
  TexturePicture* Picture() const { return picture_.get(); }

 private:
  bool RectangleChosen();

  std::unique_ptr<TextBox> textureId_;
  std::unique_ptr<DropDownBox> textureType_;
  std::unique_ptr<TexturePicture> picture_;
  FormRows rows_;
};
