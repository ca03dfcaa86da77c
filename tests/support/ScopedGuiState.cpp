#include "ScopedGuiState.h"  // this folder: the library itself is built without tests/ on its path

#include "gui/InputDispatch.h"
#include "gui/ToolkitState.h"

void ScopedGuiState::Clear() {
  for (auto& table : TheWindowState().KeyTables) table.fill(0);
  ResetInputState();
  SetHoverControl(nullptr);
  SetKeyboardFocus(nullptr);
}

ScopedGuiState::ScopedGuiState(Control* root, int width, int height) : saved_(TheWindowState()) {
  Clear();
  WindowState& window = TheWindowState();
  window.Width = width;
  window.Height = height;
  window.StereoMode = 0;
  window.TwoView = false;
  window.CurrentEye = 0;
  window.GuiAlpha = 255;
  window.DocumentRoot = root;
}

ScopedGuiState::~ScopedGuiState() {
  Clear();
  WindowState& window = TheWindowState();
  window.Width = saved_.Width;
  window.Height = saved_.Height;
  window.StereoMode = saved_.StereoMode;
  window.TwoView = saved_.TwoView;
  window.CurrentEye = saved_.CurrentEye;
  window.GuiAlpha = saved_.GuiAlpha;
  window.DocumentRoot = saved_.DocumentRoot;
}
