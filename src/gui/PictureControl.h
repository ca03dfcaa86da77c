// gui/PictureControl.h
// Shows one picture fitted into the control's bounds with its aspect ratio kept, centred along
// the axis it does not fill. SetPicture loads an image file and gives the control the picture's
// size; owners that show a program resource load it into Picture() themselves.
// Owns its picture. Does not add itself to its parent's children. GUI (OpenGL) thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gui/Control.h"
#include "gui/GLTexture.h"

// Where a picture of pictureWidth x pictureHeight is drawn inside a box of width x height.
struct PictureFit {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
// Scaled by the smaller of the two ratios (the box's size when the picture has none), then
// centred: x = |drawn width - width| / 2, y likewise.
PictureFit FitPicture(int32_t width, int32_t height, int32_t pictureWidth, int32_t pictureHeight);

class PictureControl : public Control {
 public:
  PictureControl(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height);

  // ---- Control overrides, in slot order -------------------------------------------------------
  void OnDraw() override;                           // the picture, fitted, in white with the GUI alpha
  void OnMouseMove(MouseEventArgs& event) override;  // cross-hair cursor over it
  int32_t WidthAtLeast(int32_t offered) override;    // the larger of the picture's width and the offer
  int32_t MinimumWidth() override;                   // the smaller of its width and the picture's
  int32_t HeightAtLeast(int32_t offered) override;
  int32_t MinimumHeight() override;

  // ---- New virtual operation -------------------------------------------------------------------
  // Stores the path and loads the file; when it decodes, the control takes the picture's size.
  // A file that does not decode leaves the path stored, the size unchanged and the picture empty.
  virtual void SetPicture(const std::string& path);

  const std::string& Path() const { return path; }
  GLTexture& Picture() { return picture; }

 private:
  std::string path;
  GLTexture picture;
};
