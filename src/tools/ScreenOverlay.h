// tools/ScreenOverlay.h
// A picture laid into the window under the scene and the forms: a texture (none: no overlay) drawn
// fully opaque over a rectangle of window pixels, left and top counted from the window's top-left
// corner. The document root holds the one overlay and draws it first in every frame; the overlay
// import form (tools/OverlayImportForm.h) places it and owns the texture. GUI thread; the texture
// is drawn under the overlay form's picture lock, since a file dialog's worker reloads it.
#pragma once

#include <cstdint>

class GLTexture;

struct ScreenOverlay {
  const GLTexture* texture = nullptr;  // not owned
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};
