/*
 * Swaps the toolkit's window values for a test's own and back again; the copy is taken in the
 * initializer list, before the reset can clear them.
 */
#include "ScopedGuiState.h"  // this folder: the library itself is built without tests/ on its path

#include "gui/ToolkitContext.h"

ScopedGuiState::ScopedGuiState(Control* root, int width, int height) : saved_(Toolkit().Window) {
  ResetToolkitForTests();
  WindowState& window = Toolkit().Window;
  window.Width = width;
  window.Height = height;
  window.StereoMode = 0;
  window.TwoView = false;
  window.CurrentEye = 0;
  window.GuiAlpha = 255;
  window.DocumentRoot = root;
}

ScopedGuiState::~ScopedGuiState() {
  ResetToolkitForTests();
  WindowState& window = Toolkit().Window;
  // Fields go back one by one, so the keyboard tables stay as the reset left them.
  window.Width = saved_.Width;
  window.Height = saved_.Height;
  window.StereoMode = saved_.StereoMode;
  window.TwoView = saved_.TwoView;
  window.CurrentEye = saved_.CurrentEye;
  window.GuiAlpha = saved_.GuiAlpha;
  window.DocumentRoot = saved_.DocumentRoot;
}
