#include "gui/Tooltip.h"

#include <GL/glew.h>

#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/SharedFonts.h"
#include "gui/ToolkitState.h"
#include "gui/WindowState.h"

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
  if (DefaultFont) {
    static std::vector<std::string> lines;  // one line buffer for the whole run
    lines = DefaultFont->WrapText(text, kTooltipWrapWidth);
    DefaultFont->DrawTooltipLines(lines, at.x, at.y);
  }
  GL::PopMatrix();
}
