/*
 * Works through one pointer, flag_, which refers either to the caller's bool or to the box's own,
 * so drawing, clicking and XML state share one value. Inversion applies only when reading through
 * IsChecked; clicks and saved state use the raw value. The drag handlers turn a button release
 * over the box into the matching click, and both click handlers ask Accepts before acting.
 */
#include "gui/CheckBox.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/ToolkitContext.h"
#include "gui/ToolkitPictures.h"

namespace {

constexpr int kCheckedPicture = 129;
constexpr int kUncheckedPicture = 131;
constexpr int32_t kLineStyleSize = 12;

}  // namespace

CheckBox::CheckBox(Control* parent, const std::string& name, int32_t top, int32_t left, bool* flag, bool invert,
                   bool pictureStyle)
    : FixedSizeControl(parent, name, top, left, kLineStyleSize, kLineStyleSize),
      flag_(flag != nullptr ? flag : &ownFlag_),
      invert_(flag != nullptr && invert),
      pictureStyle_(pictureStyle) {
  if (pictureStyle && Toolkit().DefaultFont) {
    SetWidth(Toolkit().DefaultFont->LineHeight() + 4);
    SetHeight(Toolkit().DefaultFont->LineHeight() + 4);
  }
  ToolkitPicture(kCheckedPicture);
  ToolkitPicture(kUncheckedPicture);
}

bool CheckBox::IsChecked() const { return invert_ ? !*flag_ : *flag_; }

// ownFlag_ is not reset, so the box shows the value it had when last bound to itself, or false at
// first.
void CheckBox::BindToOwnValue() {
  flag_ = &ownFlag_;
  invert_ = false;
}

void CheckBox::Bind(bool* flag, bool invert) {
  if (flag == nullptr) return BindToOwnValue();
  flag_ = flag;
  invert_ = invert;
}

void CheckBox::SetText(const std::string& caption) { Control::SetText(caption); }

void CheckBox::SetColour(const ColorRGBA& colour) { captionColour_ = colour; }

bool CheckBox::DrawsChecked() const {
  return IsChecked() || (Toolkit().Input.previous.leftDown && IsHoverControl(this));
}

bool CheckBox::Accepts(const MouseEventArgs& event) {
  if (event.handled) return false;
  return IsHoverControl(this) || Contains(event);
}

void CheckBox::OnLeftClick(MouseEventArgs& event) {
  if (disabled || !Accepts(event)) return;
  SetKeyboardFocus(nullptr);
  *flag_ = !*flag_;
  // The flag is already flipped, so listeners read the new state. A CheckBoxGroup parent then
  // rewrites it, which is why clicking its checked member goes true, false, true.
  clicked(this);
  NotifyParent();
  event.handled = true;
}

void CheckBox::OnRightClick(MouseEventArgs& event) {
  // Unlike a left click, this also works on a disabled box, and the event is used up even without
  // a menu.
  if (!Accepts(event)) return;
  if (menu != nullptr) menu->OpenAtEvent(this, Toolkit().Input.current, nullptr);
  event.handled = true;
}

void CheckBox::OnLeftDrag(MouseEventArgs& event) {
  if (!event.handled && !event.leftDown && Contains(event)) OnLeftClick(event);
}

void CheckBox::OnRightDrag(MouseEventArgs& event) {
  if (!event.handled && !event.rightDown && Contains(event)) OnRightClick(event);
}

bool CheckBox::SaveOrLoadState(bool save, int32_t, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  if (save) {
    TiXmlElement* element = new TiXmlElement(name);
    element->SetAttribute("Checked", *flag_ ? 1 : 0);
    parent->LinkEndChild(element);
    return true;
  }
  if (const TiXmlElement* element = parent->FirstChildElement(name)) {
    // Read into a local so that a missing or non-integer attribute leaves the flag alone.
    int checked = 0;
    if (element->QueryIntAttribute("Checked", &checked) == TIXML_SUCCESS) *flag_ = checked != 0;
  }
  return true;
}

void CheckBox::OnDraw() {
  const uint8_t alpha = Toolkit().Window.GuiAlpha;
  if (pictureStyle_) {
    ToolkitPicture(DrawsChecked() ? kCheckedPicture : kUncheckedPicture).Draw(0, 0, width, height, alpha);
    return;
  }
  DrawBorder(DefaultBorderColor);
  glColor4ub(TintColor.r, TintColor.g, TintColor.b, alpha);
  glLineWidth(1.5f);
  if (DrawsChecked()) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // On the 12 x 12 box the strokes run (3, 3) to (9, 9) and (9, 3) to (3, 9).
    glBegin(GL_LINES);
    glVertex2f(3.0f, 3.0f);
    glVertex2f(w - 3.0f, h - 3.0f);
    glVertex2f(w - 3.0f, 3.0f);
    glVertex2f(3.0f, h - 3.0f);
    glEnd();
  }
  glLineWidth(1.0f);
}
