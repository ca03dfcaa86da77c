/*
 * Draws a picture as large as the control's bounds allow at one common scale. Loading a file sets
 * the control to the picture's own size, but the bounds may change afterwards, so each draw works
 * the fit out again from the current bounds and stores nothing.
 */
#include "gui/PictureControl.h"

#include <algorithm>
#include <cstdlib>

#include "core/Log.h"
#include "gui/CursorShape.h"
#include "gui/ToolkitContext.h"

PictureFit FitPicture(int32_t width, int32_t height, int32_t pictureWidth, int32_t pictureHeight) {
  double drawnWidth = width;
  double drawnHeight = height;
  // A side of 0 would divide by zero; the box's own size is kept instead, which also makes both
  // offsets 0.
  if (pictureWidth != 0 && pictureHeight != 0) {
    // A 400 x 400 picture in a 200 x 100 box has the ratios 0.5 and 0.25; the smaller gives 100 x
    // 100, drawn at x = 50, y = 0. The larger would overflow the height.
    const double scale = std::min(static_cast<double>(width) / pictureWidth, static_cast<double>(height) / pictureHeight);
    drawnWidth = scale * pictureWidth;
    drawnHeight = scale * pictureHeight;
  }
  PictureFit fit;
  fit.width = static_cast<int32_t>(drawnWidth);
  fit.height = static_cast<int32_t>(drawnHeight);
  fit.x = std::abs(fit.width - width) / 2;
  fit.y = std::abs(fit.height - height) / 2;
  return fit;
}

PictureControl::PictureControl(Control* parent, const std::string& name, int32_t top, int32_t left,
                               int32_t width, int32_t height)
    : Control(parent, name, top, left, width, height) {}

void PictureControl::OnDraw() {
  const PictureFit fit = FitPicture(width, height, picture.ImageWidth(), picture.ImageHeight());
  picture.Draw(fit.x, fit.y, fit.width, fit.height, Toolkit().Window.GuiAlpha);
}

void PictureControl::OnMouseMove(MouseEventArgs& event) {
  // A move that something else has already handled leaves the cursor shape alone.
  if (!event.handled && Contains(event)) SetCursorShape(kCrossCursor);
}

int32_t PictureControl::WidthAtLeast(int32_t offered) { return std::max(picture.ImageWidth(), offered); }
int32_t PictureControl::MinimumWidth() { return std::min(width, picture.ImageWidth()); }
int32_t PictureControl::HeightAtLeast(int32_t offered) { return std::max(picture.ImageHeight(), offered); }
int32_t PictureControl::MinimumHeight() { return std::min(height, picture.ImageHeight()); }

void PictureControl::SetPicture(const std::string& file) {
  path = file;
  // Dropped before the load, so that a file that cannot be read does not leave the former picture
  // showing under the new path.
  picture.Release();
  // Without a context the picture is decoded and sized but not uploaded (false); its size still counts.
  if (!picture.LoadFile(path) && picture.ImageWidth() == 0)
    LOG_FAILURE("PictureControl::SetPicture", path + " is not a picture that can be read");
  if (picture.ImageWidth() > 0 && picture.ImageHeight() > 0) {
    SetWidth(picture.ImageWidth());
    SetHeight(picture.ImageHeight());
  }
}
