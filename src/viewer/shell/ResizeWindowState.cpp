#include "viewer/shell/ResizeWindowState.h"

#include "gui/ToolkitContext.h"

void ResizeWindowState(WindowState& state, int width, int height) {
  if (width == 0 && height == 0) return;
  if (height == 0) height = 1;
  // Each eye gets a viewport of this width beside the other.
  if (state.StereoMode == 1 && !state.TwoView) width /= 2;
  width -= width % 4;
  state.Width = width < 4 ? 4 : width;
  state.Height = height;
  state.Aspect = static_cast<float>(state.Width) / static_cast<float>(state.Height);
}

void ResizeWindowState(int width, int height) { ResizeWindowState(Toolkit().Window, width, height); }
