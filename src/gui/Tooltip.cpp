/*
 * Decides when the hover control's tooltip is due, wraps and measures its text, fits a box into
 * the window and draws it over everything else. DrawHoverTooltip drives the steps: TooltipIsDue
 * gates it, FitTooltipBox turns pointer and text size into a rectangle, and FillBox and OutlineBox
 * paint that before the text. The timing rests on the start second stored by SetHoverControl.
 */
#include "gui/Tooltip.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/Control.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitContext.h"

namespace {
// Black behind the text, whatever the forms' opacity: a tooltip must stay readable.
constexpr ColorRGBA kTooltipFill{0, 0, 0, 255};

// Also true for an empty list, since all_of holds when there is nothing to test.
bool AllBlank(const std::vector<std::string>& lines) {
  return std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find_first_not_of(" \t\r\n") == std::string::npos;
  });
}

void FillBox(const TooltipBox& box, const ColorRGBA& colour) {
  glColor4ub(colour.r, colour.g, colour.b, 255);
  glBegin(GL_QUADS);
  glVertex2i(box.x, box.y);
  glVertex2i(box.x, box.y + box.height);
  glVertex2i(box.x + box.width, box.y + box.height);
  glVertex2i(box.x + box.width, box.y);
  glEnd();
}

// The half-pixel inset runs the line through the centres of the outermost pixels: with x 10 and
// width 40 the sides lie at 10.5 and 49.5, inside the filled box.
void OutlineBox(const TooltipBox& box, const ColorRGBA& colour) {
  glColor4ub(colour.r, colour.g, colour.b, 255);
  glLineWidth(1.0f);
  glBegin(GL_LINE_LOOP);
  glVertex2f(box.x + 0.5f, box.y + 0.5f);
  glVertex2f(box.x + 0.5f, box.y + box.height - 0.5f);
  glVertex2f(box.x + box.width - 0.5f, box.y + box.height - 0.5f);
  glVertex2f(box.x + box.width - 0.5f, box.y + 0.5f);
  glEnd();
}
}  // namespace

bool TooltipIsDue(const Control& control) {
  if (!IsHoverControl(&control) || control.Tooltip().empty()) return false;
  const MouseEventArgs& pointer = Toolkit().Input.current;
  if (pointer.leftDown || pointer.rightDown) return false;
  // Both times are whole seconds, so the real delay varies between just over one and two seconds:
  // hovering from 10.9 s is due at 12.0 s, and so is hovering from 10.0 s.
  return CurrentSeconds() - Toolkit().HoverStartSeconds > 1;
}

TooltipPlacement PlaceTooltip(const MouseEventArgs& pointer) {
  return {static_cast<int>(pointer.x) + kTooltipOffset, static_cast<int>(pointer.y) + kTooltipOffset};
}

// In an 800 x 600 window with the pointer at (790, 590), a 100 x 30 box starts at (810, 610); x
// moves back to 700, and y becomes 590 - 10 - 30 = 550.
TooltipBox FitTooltipBox(const MouseEventArgs& pointer, int box_width, int box_height, int window_width,
                         int window_height) {
  const TooltipPlacement at = PlaceTooltip(pointer);
  TooltipBox box{at.x, at.y, box_width, box_height};
  if (box.x + box.width > window_width) box.x = window_width - box.width;
  // Below the pointer it would pass the bottom: above it, clear of the pointer's own tip.
  if (box.y + box.height > window_height) box.y = static_cast<int>(pointer.y) - kTooltipOffset / 2 - box.height;
  // Clamping to 0 comes last, so a box larger than the window keeps its top-left corner visible
  // and is cut at the right or bottom.
  box.x = std::max(box.x, 0);
  box.y = std::max(box.y, 0);
  return box;
}

int LabelLeftInsideWindow(int x, int width, int window_width) {
  constexpr int kBackgroundMargin = 2;  // the background reaches this far past the text
  // For a window 800 wide and a label of 100, x = 750 becomes 698, so the background ends exactly
  // at 800. A label too wide to fit starts at 2.
  return std::max(std::min(x, window_width - kBackgroundMargin - width), kBackgroundMargin);
}

void DrawHoverTooltip(const Control& root) {
  Control* hover = Toolkit().Hover;
  if (hover == nullptr || !Toolkit().DefaultFont || !TooltipIsDue(*hover) || !hover->ShownUnder(root)) return;
  const WindowState& window = Toolkit().Window;
  // The padding on both sides is taken off first, so a window 200 wide wraps at 194; the lower
  // bound of 1 keeps the width positive in a tiny window.
  const int wrap = std::max(1, std::min(kTooltipWrapWidth, window.Width - 2 * kTooltipPadding));
  static std::vector<std::string> lines;  // one line buffer for the whole run
  // No more lines than the window can show: a long tooltip costs what is drawn of it.
  const int line_height = std::max(Toolkit().DefaultFont->LineHeight(), 1);
  // The extra line covers a partly visible last row: height 600 with 16-pixel lines allows 37 + 1
  // = 38.
  lines = Toolkit().DefaultFont->WrapText(hover->Tooltip(), wrap, static_cast<std::size_t>(window.Height / line_height + 1));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty() || AllBlank(lines)) return;
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, Toolkit().DefaultFont->TextWidth(line));
  const TooltipBox box = FitTooltipBox(Toolkit().Input.current, widest + 2 * kTooltipPadding,
                                       static_cast<int>(lines.size()) * line_height + 2 * kTooltipPadding,
                                       window.Width, window.Height);

  GL::PushMatrix();
  // Drops any offset left in the matrix, because the box is computed in window pixels.
  glLoadIdentity();
  // Saves what is changed below: the enable switches, colour, line width and blend function. The
  // matching PopAttrib and PopMatrix must be reached on every path, so the early returns all come
  // before this point.
  GL::PushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  // Whatever the scene or a clipped control left switched on would cut or hide the text.
  for (const GLenum capability : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_LIGHTING, GL_CULL_FACE,
                                  GL_ALPHA_TEST, GL_TEXTURE_2D})
    glDisable(capability);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  FillBox(box, kTooltipFill);
  OutlineBox(box, DefaultBorderColor);
  glColor4ub(TintColor.r, TintColor.g, TintColor.b, 255);
  for (size_t i = 0; i < lines.size(); ++i)
    Toolkit().DefaultFont->DrawText(lines[i], box.x + kTooltipPadding,
                          box.y + kTooltipPadding + static_cast<int>(i) * line_height);
  GL::PopAttrib();
  GL::PopMatrix();
}
