/*
 * Gives a page's text runs, pictures and rules their behaviour on top of the toolkit's controls.
 * Text runs and pictures pass a wheel event on to their parent, if there is one, while the rule
 * draws itself with direct OpenGL calls.
 */
#include "tools/TextPageElements.h"

#include <GL/glew.h>

#include "gui/GLNesting.h"
#include "gui/ToolkitContext.h"

namespace {
constexpr ColorRGBA kPageTextColor{255, 255, 255, 255};
constexpr float kRuleWidth = 2.0f;
}  // namespace

TextInfo::TextInfo(Control* parent, const std::string& line)
    : Label(parent, "Label", 0, 0, 0, line, kLabelLeft) {
  SetTextColor(kPageTextColor);
}

void TextInfo::OnMouseWheel(MouseEventArgs& event) {
  if (parent != nullptr) parent->OnMouseWheel(event);
}

PictureInfo::PictureInfo(Control* parent) : PictureControl(parent, "PictureControl", 0, 0, 0, 0) {}

void PictureInfo::OnMouseWheel(MouseEventArgs& event) {
  if (parent != nullptr) parent->OnMouseWheel(event);
}

HR::HR(Control* parent, int32_t width, int32_t height)
    : Control(parent, "HR", 0, 0, width, height) {}

bool HR::Contains(const MouseEventArgs&) { return false; }

void HR::OnDraw() {
  // The cast comes before the division, so a height of 5 gives 2.5 rather than 2.
  const float middle = static_cast<float>(height) / 2.0f;
  // Line width and colour are saved here, and the pop restores them for later drawing.
  GL::PushAttrib(GL_LINE_BIT | GL_CURRENT_BIT);
  glLineWidth(kRuleWidth);
  glColor4ub(kPageTextColor.r, kPageTextColor.g, kPageTextColor.b, Toolkit().Window.GuiAlpha);
  glBegin(GL_LINES);
  glVertex2f(0.0f, middle);
  glVertex2f(static_cast<float>(width), middle);
  glEnd();
  GL::PopAttrib();
}
