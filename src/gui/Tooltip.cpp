#include "gui/Tooltip.h"

#include <GL/glew.h>

#include "gui/Control.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitState.h"
#include "viewer/core/WindowState.h"

bool TooltipIsDue(const Control& control) {
  if (!IsHoverControl(&control) || control.Tooltip().empty()) return false;
  const MouseEventArgs& pointer = CurrentMouseEvent();
  if (pointer.leftDown || pointer.rightDown) return false;
  return CurrentSeconds() - HoverStartSeconds() > 1;
}

TooltipPlacement PlaceTooltip(const MouseEventArgs& pointer) {
  return {static_cast<int>(pointer.x) + kTooltipOffset, static_cast<int>(pointer.y) + kTooltipOffset};
}

void DrawTooltip(const std::string& text, TooltipPlacement at) {
  GL::PushMatrix();
  glLoadIdentity();
  glColor4ub(TintColor.r, TintColor.g, TintColor.b, TheWindowState().GuiAlpha);
  // To be connected when the shared fonts exist: wrap `text` with DefaultFont's WrapText to
  // kTooltipWrapWidth and draw the lines with DrawLines at (at.x, at.y).
  static_cast<void>(text);
  static_cast<void>(at);
  GL::PopMatrix();
}
