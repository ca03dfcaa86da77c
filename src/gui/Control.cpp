/*
 * Gives derived controls their shared tree, drawing and input behaviour. Update walks the tree
 * front to back and Render back to front, so that index 0 ends up on top; a hidden control cuts
 * off its whole subtree in both. FindControlAt moves the point into child space at each level to
 * find a target, while DispatchMouse expects parent space, so an event in window coordinates has
 * to pass through ToLocal first. Changes to the children lists happen under GuiTreeLock, and the
 * destructor clears the toolkit's references into the subtree before it takes the tree apart.
 */
#include "gui/Control.h"

#include <GL/glew.h>

#include <algorithm>

#include "gui/CursorShape.h"
#include "gui/FlatPicture.h"
#include "gui/GLNesting.h"
#include "gui/GLTexture.h"
#include "gui/InputDispatch.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "gui/Tooltip.h"

namespace {

void SetGuiColor(const ColorRGBA& color) {
  glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha);
}

bool IsEventKind(const MouseEventArgs& event, MouseEventKind kind) { return event.kind == kind; }

// Whether `control` is `root` or in its subtree. Down the children lists, which stay exact,
// rather than up parent pointers, which a control made for a parent but never added to it holds.
bool InSubtree(const Control* control, const Control& root) {
  if (control == nullptr) return false;
  if (control == &root) return true;
  for (const Control* child : root.Children()) {
    if (child != nullptr && InSubtree(control, *child)) return true;
  }
  return false;
}

ChildShift ShiftInParent(Control& control) {
  Control* parent = control.GetParent();
  return parent != nullptr ? parent->ShiftOfChild(&control) : ChildShift();
}

}  // namespace

// Stores the parent pointer without joining the parent's list: until AddChild runs, the parent
// neither updates, draws nor hit-tests this control.
Control::Control(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height)
    : parent(parent),
      name(name),
      borderColor(DefaultBorderColor),
      top(top),
      left(left),
      width(std::max(width, 0)),
      height(std::max(height, 0)),
      hoverColor(DefaultHoverColor) {}

Control::Control(Control* parent) : Control(parent, std::string(), 0, 0, 0, 0) {}

Control::~Control() {
  // Children that outlive this control are released from the tree: none of them may stay hovered,
  // focused or captured either.
  bool hovered = false, focused = false, captured = false;
  {
    // The lookups need the children lists intact, so they come before DetachChildren; afterwards a
    // hovered or focused descendant could no longer be recognised as belonging here.
    ScopedLock hold(Toolkit().GuiTreeLock);
    hovered = InSubtree(Toolkit().Hover, *this);
    focused = InSubtree(Toolkit().KeyboardFocus, *this);
    captured = InSubtree(Toolkit().Input.capture, *this);
  }
  if (hovered) SetHoverControl(nullptr);
  if (focused) SetKeyboardFocus(nullptr);
  if (captured) Toolkit().Input.capture = nullptr;
  if (parent != nullptr) {
    parent->RemoveChild(this);
    parent = nullptr;
  }
  {
    ScopedLock hold(Toolkit().GuiTreeLock);
    DetachChildren();
  }
  lock.Destroy();
}

Control* Control::AddChild(Control* child) {
  ScopedLock hold(Toolkit().GuiTreeLock);
  child->SetParent(this);
  if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
  return child;
}

void Control::RemoveChild(Control* child) {
  ScopedLock hold(Toolkit().GuiTreeLock);
  // The pointer is cleared even if the child is not in this list, so call this only on the child's
  // own parent.
  child->SetParent(nullptr);
  auto found = std::find(children.begin(), children.end(), child);
  if (found != children.end()) children.erase(found);
}

// The caller holds GuiTreeLock. An entry whose parent is another control keeps that pointer,
// because AddChild on a new parent leaves the child in the old parent's list as well.
std::vector<Control*> Control::DetachChildren() {
  std::vector<Control*> taken;
  taken.swap(children);
  for (Control* child : taken) {
    if (child != nullptr && child->parent == this) child->parent = nullptr;
  }
  return taken;
}

void Control::ReleaseChildren() {
  if (IsHoverControl(this)) SetHoverControl(nullptr);
  ScopedLock hold(Toolkit().GuiTreeLock);
  for (size_t i = 0; i < children.size(); ++i) {
    // The recursion repeats the hover check at each level, so a hovered descendant is cleared too,
    // and the lists empty from the bottom up.
    if (children[i] != nullptr) children[i]->ReleaseChildren();
  }
  DetachChildren();
}

void Control::DeleteChildren() {
  if (IsHoverControl(this)) SetHoverControl(nullptr);
  // The lock stays held while the children's ReleaseChildren and destructors take it again, so it
  // has to allow re-entry by the same thread.
  ScopedLock hold(Toolkit().GuiTreeLock);
  // The list is taken out first: each child's destructor would otherwise look for itself in it.
  for (Control* child : DetachChildren()) {
    if (child == nullptr) continue;
    // Grandchildren are detached before the delete and are not deleted by this loop; they remain
    // with their owner.
    child->ReleaseChildren();
    delete child;
  }
}

void Control::BringToFront() {
  if (parent == nullptr) return;
  // A modal sibling stops the move only at its own level; the ancestors are still raised.
  parent->MoveChildToFront(this);
  parent->BringToFront();
}

void Control::SendToBack() {
  if (parent == nullptr) return;
  parent->MoveChildToBack(this);
  parent->SendToBack();
}

void Control::MoveChildToFront(Control* child) {
  ScopedLock hold(Toolkit().GuiTreeLock);
  for (size_t i = 0; i < children.size(); ++i) {
    Control* entry = children[i];
    if (entry == child) {
      // Rotating keeps the order of the others: raising C in [A, B, C] gives [C, A, B].
      std::rotate(children.begin(), children.begin() + i, children.begin() + i + 1);
      return;
    }
    // Tested after the match, so a modal child can itself be raised. In [A, M, B] with M modal,
    // raising B stops at M and changes nothing, while raising M gives [M, A, B].
    if (entry != nullptr && entry->IsModal()) return;
  }
}

void Control::MoveChildToBack(Control* child) {
  ScopedLock hold(Toolkit().GuiTreeLock);
  if (children.size() < 2) return;
  // The search leaves out the last entry, so end() - 1 means the child is either last already or
  // absent, and nothing moves. Moving A in [A, B, C] gives [B, C, A]. The size check above keeps
  // end() - 1 valid for an empty list.
  auto found = std::find(children.begin(), children.end() - 1, child);
  if (found != children.end() - 1) std::rotate(found, found + 1, children.end());
}

Control* Control::FindControlAt(const MouseEventArgs& event) {
  MouseEventArgs local = event;
  // With left 100 and top 50, an event at (130, 60) becomes (30, 10), the space in which the
  // children's top and left are measured.
  local.x -= left;
  local.y -= top;
  for (size_t i = 0; i < children.size(); ++i) {
    Control* child = children[i];
    if (child == nullptr || child->hidden) continue;
    // Children are tried before this control's own rectangle, so a child sticking out of the
    // control where the search starts is still found. Further down, a branch is entered only if
    // its top control contains the point.
    if (child->Contains(local)) return child->FindControlAt(local);
  }
  if (!hidden && Contains(event)) return this;
  return nullptr;
}

void Control::Update() {
  if (hidden) return;
  OnUpdate();
  // The size is read again on each pass because an update may change the list.
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] != nullptr) children[i]->Update();
  }
}

void Control::Render() {
  if (hidden) return;
  GL::PushMatrix();
  bool scissor = false;
  if (clip) PushScissor(*this, scissor);
  glTranslatef(static_cast<float>(left), static_cast<float>(top), 0.0f);
  if (border) DrawBorder(IsHoverControl(this) ? DefaultHoverColor : borderColor);
  OnDraw();
  // Counts down so that the front child is drawn last. The index is checked again inside the loop
  // because a child's Render may have shortened the list.
  for (size_t i = children.size(); i-- > 0;) {
    if (i < children.size() && children[i] != nullptr) children[i]->Render();
  }
  PopScissor(scissor);
  GL::PopMatrix();
  // The root of a tree draws the hover control's tooltip over everything the tree drew.
  if (parent == nullptr) DrawHoverTooltip(*this);
}

bool Control::Contains(const MouseEventArgs& event) {
  if (alwaysHit) return true;
  if (hidden || event.handled) return false;
  // With left 10 and width 20, x from 10 to 30 is inside. Touching siblings therefore share an
  // edge, and FindControlAt gives it to the one nearer the front.
  return top <= event.y && event.y <= top + height && left <= event.x && event.x <= left + width;
}

bool Control::IsModal() { return false; }

bool Control::AnyChildContains(const MouseEventArgs& event) {
  MouseEventArgs local = event;
  local.x -= left;
  local.y -= top;
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] != nullptr && children[i]->Contains(local)) return true;
  }
  return false;
}

void Control::PreDispatch(MouseEventArgs&) {}

// The hover control receives the event wherever the pointer is, even one already marked handled;
// other controls must pass Contains.
void Control::DispatchMouse(MouseEventArgs& event) {
  const bool hovered = IsHoverControl(this);
  if (disabled) {
    // A disabled control only serves its context menu; the event stays unmarked.
    if (menu != nullptr && (hovered || Contains(event))) {
      if (IsEventKind(event, MouseEventKind::RightDrag)) {
        OnRightDrag(event);
      } else if (IsEventKind(event, MouseEventKind::RightRelease)) {
        OnRightClick(event);
      }
    }
    return;
  }
  if (hidden) return;
  if (!hovered && !Contains(event)) return;
  switch (event.kind) {
    case MouseEventKind::Move:
      OnMouseMove(event);
      break;
    case MouseEventKind::LeftDrag:
      OnLeftDrag(event);
      break;
    case MouseEventKind::RightDrag:
      OnRightDrag(event);
      break;
    case MouseEventKind::LeftRelease:
      // Only the two releases raise the control; moves, drags and wheel turns leave the order
      // alone.
      BringToFront();
      if (event.dragEnded) {
        OnLeftDrag(event);
      } else {
        OnLeftClick(event);
      }
      break;
    case MouseEventKind::RightRelease:
      BringToFront();
      if (event.dragEnded) {
        OnRightDrag(event);
      } else {
        OnRightClick(event);
      }
      break;
    case MouseEventKind::Wheel:
      OnMouseWheel(event);
      break;
    default:  // a press: no handler
      break;
  }
  // Set whatever the handler did, so that Contains turns the same event away from further
  // controls, except those that are always hit.
  event.handled = true;
}

void Control::OnChildActivated(Control*) {}
void Control::Layout(int32_t, int32_t) {}
void Control::Relayout() { Layout(10, 10); }
void Control::OnUpdate() {}
void Control::OnDraw() {}

void Control::DrawBorder(const ColorRGBA& color) {
  SetGuiColor(IsHoverControl(this) ? hoverColor : color);
  glLineWidth(1.0f);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // The strip closes by repeating its first vertex: for width 50 and height 20 it runs (1, 0), (1,
  // 19), (50, 19), (50, 0), (1, 0).
  glBegin(GL_LINE_STRIP);
  glVertex2f(1.0f, 0.0f);
  glVertex2f(1.0f, h - 1.0f);
  glVertex2f(w, h - 1.0f);
  glVertex2f(w, 0.0f);
  glVertex2f(1.0f, 0.0f);
  glEnd();
}

void Control::DrawTexture(const GLTexture& texture) {
  // A picture of one colour is filled instead: the same pixels, no texture lookup per pixel.
  if (texture.OneColour() && Toolkit().Nesting.Texture == 0) {
    FillFlatPicture(*texture.OneColour(), Toolkit().Window.GuiAlpha, 0.0f, 0.0f, static_cast<float>(width),
                    static_cast<float>(height));
    return;
  }
  // Needs the matching DisableTexture2D below; a return between the two would leave the nesting
  // count raised and shut later pictures out of the plain fill above.
  GL::EnableTexture2D();
  SetGuiColor(TintColor);
  glBindTexture(GL_TEXTURE_2D, texture.Id());
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  glBegin(GL_QUADS);
  // The top edge takes t = 1 and the bottom edge t = 0, since y grows downward here; swapping them
  // would turn the picture upside down.
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(0.0f, h);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(w, h);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(w, 0.0f);
  glEnd();
  GL::DisableTexture2D();
}

void Control::FillRect(const ColorRGBA& color) {
  SetGuiColor(color);
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(0.0f, h);
  glVertex2f(w, h);
  glVertex2f(w, 0.0f);
  glEnd();
}

void Control::OnMouseMove(MouseEventArgs& event) {
  if (disabled || event.handled) return;
  if (!IsHoverControl(this) && !Contains(event)) return;
  SetCursorShape(kArrowCursor);
  event.handled = true;
}

void Control::OnLeftClick(MouseEventArgs& event) {
  event.handled = true;
  SetKeyboardFocus(nullptr);
}

void Control::OnRightClick(MouseEventArgs& event) { event.handled = true; }
void Control::OnLeftDrag(MouseEventArgs& event) { event.handled = true; }
void Control::OnRightDrag(MouseEventArgs& event) { event.handled = true; }
void Control::OnMouseWheel(MouseEventArgs& event) { event.handled = true; }

bool Control::OnKey(int32_t) { return true; }

bool Control::SaveOrLoadState(bool, int32_t, TiXmlNode* parent) { return parent != nullptr; }

int32_t Control::Right() { return left + width; }
int32_t Control::Bottom() { return top + height; }

// Builds the point in parent space: left 100 and width 50 give x = 125. DispatchMouse is bypassed,
// so the handler runs even for a hidden or disabled control, and the control is not raised.
void Control::Click() {
  MouseEventArgs event;
  event.x = width / 2 + left;
  event.y = height / 2 + top;
  OnLeftClick(event);
}

void Control::SetParent(Control* value) { parent = value; }
Control* Control::GetParent() { return parent; }
void Control::Hide() { hidden = true; }
void Control::Show() { hidden = false; }
void Control::Disable() { disabled = true; }
void Control::Enable() { disabled = false; }
void Control::SetTop(int32_t value) { top = value; }
void Control::SetLeft(int32_t value) { left = value; }
void Control::SetWidth(int32_t value) { width = std::max(value, 0); }
void Control::SetHeight(int32_t value) { height = std::max(value, 0); }

int32_t Control::ScreenLeft() {
  int32_t sum = 0;
  // A child at left 20 in a root view at left 100 scrolled by 30 gives 20 - 30 + 100 = 90.
  for (Control* c = this; c != nullptr; c = c->GetParent()) sum += c->GetLeft() - ShiftInParent(*c).x;
  const WindowState& window = Toolkit().Window;
  if (window.StereoMode == 1) {
    // The eye offset is added before the halving: a sum of 90 with a window width of 800 becomes
    // 890 for the second eye, and 445 in two-view.
    if (window.CurrentEye != 0) sum += window.Width;
    if (window.TwoView) sum /= 2;
  }
  return sum;
}

int32_t Control::ScreenTopGL() {
  int32_t sum = 0;
  for (Control* c = this; c != nullptr; c = c->GetParent()) sum += c->GetTop() - ShiftInParent(*c).y;
  // Flips the axis: in a window 600 high, a summed top of 90 gives 510, and a control 20 high then
  // has its bottom edge at 490.
  return Toolkit().Window.Height - sum;
}

int32_t Control::ScreenBottomGL() { return ScreenTopGL() - GetHeight(); }

int32_t Control::ScreenRight() {
  const int32_t w = Toolkit().Window.TwoView ? GetWidth() / 2 : GetWidth();
  return ScreenLeft() + w;
}

int32_t Control::GetTop() { return top; }
int32_t Control::GetLeft() { return left; }
int32_t Control::GetWidth() { return width; }
int32_t Control::WidthAtLeast(int32_t offered) { return std::max(width, offered); }
int32_t Control::MinimumWidth() { return 0; }
int32_t Control::GetHeight() { return height; }
int32_t Control::HeightAtLeast(int32_t offered) { return std::max(height, offered); }
int32_t Control::MinimumHeight() { return 0; }

void Control::SetBounds(int32_t newTop, int32_t newLeft, int32_t newWidth, int32_t newHeight) {
  // Goes through the virtual setters, so overrides take effect and negative sizes become 0.
  SetTop(newTop);
  SetLeft(newLeft);
  SetWidth(newWidth);
  SetHeight(newHeight);
}

void Control::ToLocal(MouseEventArgs& event) {
  if (parent == nullptr) return;
  const ChildShift shift = parent->ShiftOfChild(this);
  // Undoes the sum in ScreenLeft, without its stereo step: with the parent at left 100 scrolled by
  // 30, window x 90 becomes 90 - (100 - 30) = 20, the left of a child drawn there.
  event.x -= parent->GetLeft() - shift.x;
  event.y -= parent->GetTop() - shift.y;
  parent->ToLocal(event);
}

void Control::NotifyParent() {
  if (parent != nullptr) parent->OnChildActivated(this);
}

bool Control::ShownUnder(const Control& root) {
  for (Control* at = this; at != nullptr; at = at->GetParent()) {
    // Tested before the match with root, so a hidden root also answers false, as does a chain that
    // ends without reaching root.
    if (at->IsHidden()) return false;
    if (at == &root) return true;
  }
  return false;
}

void Control::TakeFocus() { SetKeyboardFocus(this); }
void Control::DropFocus() { SetKeyboardFocus(nullptr); }
ChildShift Control::ShiftOfChild(const Control*) { return ChildShift(); }
