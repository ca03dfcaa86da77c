// gui/FlatPicture.h
// Pictures of one colour (the form body and edge) drawn as plain fills. The toolkit draws its
// pictures in the tint colour, white, with the GUI opacity as alpha, so every pixel of a picture of
// one colour shows that colour with its alpha scaled by the opacity: a fill of that colour puts
// the same pixels on the screen without a texture lookup per pixel, which is what most of a frame
// costs under software OpenGL, where form bodies cover much of the window.
// GUI (OpenGL) thread only.
#pragma once

#include <cstdint>

#include "gui/ColorRGBA.h"

// The picture's colour (premultiplied, GLTexture::OneColour) with its alpha times gui_alpha / 255,
// rounded to the nearest.
ColorRGBA FlatPictureColour(const ColorRGBA& picture, uint8_t gui_alpha);

// Fills the rectangle (x0, y0)-(x1, y1) in FlatPictureColour and leaves that the current colour.
// The caller has 2D texturing off.
void FillFlatPicture(const ColorRGBA& picture, uint8_t gui_alpha, float x0, float y0, float x1, float y1);
