/*
 * Runs a form that rests against a window edge, slides out when idle and slides back, or floats
 * freely. OnUpdate drives it on each pass: it tests idleness, begins a slide through StartHide or
 * StartShow, advances it with Slide and snaps a resting form to its place. The mouse handlers may
 * start or reverse a slide, but leave the movement to later passes. DockedPlace is the common
 * source of resting positions for slides and snaps. While floating is set, most overrides hand
 * over to the base class, and saved keeps what docking again needs.
 */
#include "gui/MinimalForm.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>

#include "gui/CheckBox.h"
#include "gui/CursorShape.h"
#include "gui/FormChild.h"
#include "gui/GLNesting.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/PictureButton.h"
#include "gui/ToolkitContext.h"
#include "gui/ToolkitPictures.h"
#include "gui/VerticalLayout.h"
#include "platform/Clock.h"

namespace {

constexpr int kBodyPicture = 132;
constexpr int kMinimizeNormal = 114;
constexpr int kMinimizeHover = 115;
constexpr ColorRGBA kDockedBorder{96, 96, 96, 255};
// A floating form keeps this much of itself inside the window.
constexpr int32_t kKeepVisible = 50;

int64_t Now() { return platform::MonotonicMilliseconds(); }

// Set by a form that slid in an update pass; taken by the main loop.
bool slide_frame_requested = false;

// kNotDocked counts as not horizontal, so the place helpers fall back to left for an undocked
// form.
bool IsHorizontalSide(int32_t side) { return side == kDockTop || side == kDockBottom; }

// Ignores color.a; the opacity comes from the toolkit's GuiAlpha.
void SetFormColor(const ColorRGBA& color) { glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha); }

}  // namespace

MinimalForm::MinimalForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                         int32_t height)
    : Form(parent, name, top, left, width, height, false), lastActivity(Now()) {
  // Inverted: checked while auto-hide is off, that is while the form stays shown.
  OwnChild(autoHideBox, "", this, "ToggleAutoHideBox", 10, 10, &autoHide, true, false);
  OwnChild(minimizeBox, "", this, "MinimizeBox", 0, 10, 0, 0, kMinimizeNormal, kMinimizeHover, "");
  AddChild(minimizeBox.get());
  contextMenu = std::make_unique<Menu>(nullptr, "MinimalFormContextMenu");
  contextMenu->AddCallbackItem("Movable", [this](const std::string&, Control*) { MakeFloating(); });
  menu = contextMenu.get();
  SetResizable(false, false, false, false);
  SetMovable(false, false);
}

// The base destructors run after contextMenu has been destroyed, so the raw pointer to it is
// cleared first.
MinimalForm::~MinimalForm() { menu = nullptr; }

void MinimalForm::SetDockSide(bool movable, int32_t side) {
  dockSide = side;
  autoHide = side != kNotDocked;
  if (side == kNotDocked) {
    RemoveChild(autoHideBox.get());
    return;
  }
  PlaceAutoHideBox();
  if (IsHorizontalSide(side)) {
    movableX = movable;
    movableY = false;
  } else {
    movableY = movable;
    movableX = false;
  }
  AddChild(autoHideBox.get());
}

// Coordinates are relative to the form's corner, and the box lies outside the body: a box 16 high
// docked at the bottom gets top -18. For top and left docks the result depends on height or width,
// so it must be placed again after the form changes size.
void MinimalForm::PlaceAutoHideBox() {
  const int32_t bw = autoHideBox->GetWidth();
  const int32_t bh = autoHideBox->GetHeight();
  switch (dockSide) {
    case kDockTop:
      autoHideBox->SetTop(height + 2);
      autoHideBox->SetLeft(4);
      break;
    case kDockLeft:
      autoHideBox->SetTop(4);
      autoHideBox->SetLeft(width + 2);
      break;
    case kDockBottom:
      autoHideBox->SetTop(-bh - 2);
      autoHideBox->SetLeft(4);
      break;
    case kDockRight:
      autoHideBox->SetTop(4);
      autoHideBox->SetLeft(-bw - 2);
      break;
    default:
      break;
  }
}

void MinimalForm::SetContent(Control* control) {
  if (content) {
    content->Clear(true);
  } else {
    content = std::make_unique<VerticalLayout>();
  }
  content->Add(control);
  control->SetParent(this);
  content->AttachChildren();
  SetWidth(control->GetWidth() + 20);
  SetHeight(control->GetHeight() + 20);
  OnUpdate();
  Layout(10, 10);
  Layout(10, 10);
  OnUpdate();
}

void MinimalForm::MakeFloating() {
  // Taken before the height grows by 20, because docking again restores exactly these values. The
  // order follows DockedLook, with left before top.
  saved = {left, top, width, height, movableX, movableY};
  SetHeight(height + 20);
  floating = true;
  movableX = true;
  movableY = true;
  Layout(10, 10);
}

// Negative distances lead up or left, positive ones down or right: a form 200 high at the top
// starts with 3 - 200 = -197. Slide measures the distance afresh on each frame, so this is only
// the starting value.
void MinimalForm::StartHide() {
  if (dockState != kDockShown || !autoHide || dockSide == kNotDocked) return;
  slideStart = Now();
  dockState = kDockHiding;
  switch (dockSide) {
    case kDockTop:
      slideRemaining = kHiddenStrip - height;
      break;
    case kDockLeft:
      slideRemaining = kHiddenStrip - width;
      break;
    case kDockBottom:
      slideRemaining = height - kHiddenStrip;
      break;
    default:
      slideRemaining = width - kHiddenStrip;
      break;
  }
}

void MinimalForm::StartShow() {
  if (dockState != kDockHidden) return;
  slideStart = Now();
  dockState = kDockShowing;
  switch (dockSide) {
    case kDockTop:
      slideRemaining = height - kHiddenStrip;
      break;
    case kDockLeft:
      slideRemaining = width - kHiddenStrip;
      break;
    case kDockBottom:
      slideRemaining = kHiddenStrip - height;
      break;
    default:
      slideRemaining = kHiddenStrip - width;
      break;
  }
  // The state is already kDockShowing here, so Layout does not snap the form and the slide begins
  // from the strip. The layout may enlarge the form; Slide allows for that.
  Layout(10, 10);
  BringToFront();
}

int32_t MinimalForm::PlaceAlongDock() { return IsHorizontalSide(dockSide) ? top : left; }

void MinimalForm::SetPlaceAlongDock(int32_t place) {
  if (IsHorizontalSide(dockSide)) {
    SetTop(place);
  } else {
    SetLeft(place);
  }
}

// With a window 800 high, a form 200 high docked at the bottom has its top at 600 when shown and
// at 797 when hidden, which leaves 3 pixels. At the top the two places are 0 and -197.
int32_t MinimalForm::DockedPlace(bool shown) {
  const WindowState& window = Toolkit().Window;
  switch (dockSide) {
    case kDockTop:
      return shown ? 0 : kHiddenStrip - height;
    case kDockLeft:
      return shown ? 0 : kHiddenStrip - width;
    case kDockBottom:
      return shown ? window.Height - height : window.Height - kHiddenStrip;
    case kDockRight:
      return shown ? window.Width - width : window.Width - kHiddenStrip;
    default:  // not docked: stays where it is
      return PlaceAlongDock();
  }
}

void MinimalForm::SnapShown() { SetPlaceAlongDock(DockedPlace(true)); }
void MinimalForm::SnapHidden() { SetPlaceAlongDock(DockedPlace(false)); }
int32_t MinimalForm::DistanceToShownPlace() { return DockedPlace(true) - PlaceAlongDock(); }

// Both locks are held while the pointers are read, and the hover lock must be taken first. A form
// in another state than kDockShown counts as active, which keeps OnUpdate renewing lastActivity,
// so the full waiting time starts only after a slide in has ended.
bool MinimalForm::IsIdle() {
  ScopedLock hover(Toolkit().HoverLock);
  ScopedLock focus(Toolkit().KeyboardFocusLock);
  if (dockState != kDockShown) return false;
  Control* hovered = Toolkit().Hover;
  if (hovered != nullptr && (hovered == this || hovered->GetParent() == this)) return false;
  Control* focused = Toolkit().KeyboardFocus;
  return focused == nullptr || focused->GetParent() != this;
}

void MinimalForm::Slide(int64_t now) {
  // Measured from the target every frame: the target moves when the form grows as it is laid out
  // to show, or when the window changes size, and a slide by the distance taken at its start would
  // then end past the window's edge.
  slideRemaining = DockedPlace(dockState == kDockShowing) - PlaceAlongDock();
  // With 197 pixels to go and 16 ms elapsed, step is 16 and becomes 9; at 32 ms it becomes 17.
  // Near the end the distance is the limit: 5 left moves 3, then the last 2 go at once. Steps of 1
  // and 2 are not halved, so the slide reaches exactly 0.
  int64_t step = std::min<int64_t>(std::abs(slideRemaining), now - slideStart);
  if (step <= 0) return;
  if (step > 2) step = step / 2 + 1;
  const int32_t move = static_cast<int32_t>(slideRemaining < 0 ? -step : step);
  SetPlaceAlongDock(PlaceAlongDock() + move);
  slideRemaining -= move;
  if (slideRemaining == 0) dockState = dockState == kDockHiding ? kDockHidden : kDockShown;
}

void MinimalForm::OnUpdate() {
  if (floating) {
    minimizeBox->Show();
    autoHideBox->Hide();
  } else {
    minimizeBox->Hide();
    autoHideBox->Show();
  }
  if (floating) {
    const WindowState& window = Toolkit().Window;
    // The top edge never leaves the window, which keeps the title bar within reach. Sideways the
    // form may go out until 50 pixels remain: at width 300, left can fall to -250.
    SetTop(top < 1 ? 0 : std::min(top, window.Height - kKeepVisible));
    SetLeft(left <= kKeepVisible - width ? kKeepVisible - width : std::min(left, window.Width - kKeepVisible));
    return;
  }
  if (autoHide) PlaceAutoHideBox();
  const int64_t now = Now();
  const bool idle = IsIdle();
  if (!idle) lastActivity = now;
  if (dockState == kDockHidden && !autoHide) {
    StartShow();
  } else if (idle && now - lastActivity > kIdleBeforeHidingMs) {
    StartHide();
  }
  // The order matters: a slide begun above gets its first Slide call in this pass, and one that
  // ends as hidden is snapped in the same pass. The frame request is tested after Slide, so a
  // finished slide asks for no more frames.
  if (dockState == kDockShown) SnapShown();
  if (dockState == kDockHiding || dockState == kDockShowing) Slide(now);
  if (dockState == kDockHiding || dockState == kDockShowing) slide_frame_requested = true;
  if (dockState == kDockHidden) SnapHidden();
  titleWidth = Toolkit().DefaultFont ? Toolkit().DefaultFont->TextWidth(text) : 0;
  tabLength = autoHideBox->GetWidth() + titleWidth + 29;
}

void MinimalForm::Layout(int32_t mx, int32_t my) {
  if (floating) {
    Form::Layout(10, 10);
    return;
  }
  // A sliding form matches neither state and keeps its place, so a layout in the middle of a slide
  // does not make it jump.
  if (autoHide) {
    if (dockState == kDockHidden) SnapHidden();
    if (dockState == kDockShown) SnapShown();
    PlaceAutoHideBox();
  }
  marginX = mx;
  marginY = my;
  if (!content) return;
  const auto place = [&] { content->SetBounds(my, mx, GetWidth() - 2 * mx, GetHeight() - 2 * my); };
  // Placed once at the current size, then again after growing so that the content fills the new
  // area: with margins of 10 and a minimum width of 150, a form 100 wide becomes 170 and the
  // content 150.
  place();
  SetWidth(std::max(GetWidth(), content->MinimumWidth() + 2 * mx));
  SetHeight(std::max(GetHeight(), content->MinimumHeight() + 2 * my));
  place();
}

// Uses tabLength from the last OnUpdate, and does not look at event.handled; callers check that
// themselves. For a top dock at 0 with height 200 and a box 16 high, the tab spans y from 200 to
// 220.
bool MinimalForm::TabContains(const MouseEventArgs& event) {
  const double x = event.x;
  const double y = event.y;
  const int32_t bw = autoHideBox->GetWidth();
  const int32_t bh = autoHideBox->GetHeight();
  switch (dockSide) {
    case kDockTop:
      return top + height <= y && y <= top + height + bh + 4 && left <= x && x <= left + tabLength;
    case kDockLeft:
      return top <= y && y <= top + tabLength && left + width <= x && x <= left + width + bw + 4;
    case kDockBottom:
      return top - bh - 4 <= y && y <= top && left <= x && x <= left + tabLength;
    case kDockRight:
      return top <= y && y <= top + tabLength && left - bw - 4 <= x && x <= left;
    default:
      return false;
  }
}

bool MinimalForm::Contains(const MouseEventArgs& event) {
  if (Form::Contains(event)) return true;
  return !floating && !hidden && !event.handled && TabContains(event);
}

Control* MinimalForm::FindControlAt(const MouseEventArgs& event) {
  if (floating || dockState != kDockHidden) return Form::FindControlAt(event);
  // Because the form itself is returned, a click on the auto-hide box of a hidden form arrives in
  // OnLeftClick, which flips autoHide.
  return !hidden && Contains(event) ? this : nullptr;
}

void MinimalForm::OnChildActivated(Control* child) {
  if (child == nullptr || child != minimizeBox.get()) {
    Form::OnChildActivated(child);
    return;
  }
  SetLeft(saved.left);
  SetTop(saved.top);
  SetWidth(saved.width);
  SetHeight(saved.height);
  movableX = saved.movableX;
  movableY = saved.movableY;
  // With auto-hide off the form stays docked in view until the user switches it on again. floating
  // must be cleared before Layout, which would otherwise take the floating path.
  autoHide = false;
  floating = false;
  dockState = kDockShown;
  Layout(10, 10);
}

void MinimalForm::OnMouseMove(MouseEventArgs& event) {
  if (floating) {
    Form::OnMouseMove(event);
    return;
  }
  if (!event.handled && Contains(event) && dockState == kDockHiding) {
    dragState = 0;
    if (TabContains(event)) {
      if (movableX) {
        SetCursorShape(kSizeWECursor);
      } else if (movableY) {
        SetCursorShape(kSizeNSCursor);
      }
    }
    // Back by the distance already slid out (not the distance still to go), so that the slide
    // ends exactly where the form is shown.
    slideRemaining = DistanceToShownPlace();
    dockState = kDockShowing;
    event.handled = true;
    return;
  }
  // A move without a button ends a tab drag, as it ends every drag of a form.
  if (!event.leftDown) dragState = 0;
  SetCursorShape(kArrowCursor);
  StartShow();
}

void MinimalForm::OnLeftClick(MouseEventArgs& event) {
  if (floating) {
    Form::OnLeftClick(event);
    return;
  }
  // Only the flag changes here; the next OnUpdate sees a hidden form without auto-hide and starts
  // showing it.
  if (!event.handled && TabContains(event)) autoHide = !autoHide;
  if (event.handled) return;
  DropFocus();
  BringToFront();
  event.handled = true;
}

void MinimalForm::OnRightClick(MouseEventArgs& event) {
  if (floating) {
    event.handled = true;
    return;
  }
  if (!menuEnabled || event.handled || !contextMenu || !Contains(event)) return;
  contextMenu->OpenAtEvent(this, Toolkit().Input.current, nullptr);
  event.handled = true;
}

void MinimalForm::OnLeftDrag(MouseEventArgs& event) {
  if (floating) {
    Form::OnLeftDrag(event);
    return;
  }
  if (event.handled) return;
  BringToFront();
  // Once kDragTab is set the drag goes on even when the pointer leaves the tab. A drag that the
  // base form has begun leaves dragState nonzero, so crossing the tab does not turn it into a tab
  // drag.
  if ((dragState & kDragTab) || (dragState == 0 && TabContains(event))) {
    const int32_t dx = static_cast<int32_t>(event.dx);
    const int32_t dy = static_cast<int32_t>(event.dy);
    if (IsHorizontalSide(dockSide) && movableX) SetLeft(left + dx);
    if (!IsHorizontalSide(dockSide) && movableY) SetTop(top + dy);
    dragState = kDragTab;
  } else {
    Form::OnLeftDrag(event);
  }
  ClampIntoWindow();
  event.handled = true;
}

void MinimalForm::OnDraw() {
  if (floating) {
    Form::OnDraw();
    return;
  }
  DrawTexture(ToolkitPicture(kBodyPicture));
  DrawBorder(kDockedBorder);
  if (IsHorizontalSide(dockSide)) {
    DrawHorizontalTab();
  } else if (dockSide != kNotDocked) {
    DrawVerticalTab();
  }
}

void MinimalForm::DrawTabBackground(int32_t x, int32_t y, int32_t w, int32_t h) {
  const GLTexture& body = ToolkitPicture(kBodyPicture);
  GL::EnableTexture2D();
  SetFormColor(TintColor);
  glBindTexture(GL_TEXTURE_2D, body.Id());
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2i(x, y);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2i(x, y + h);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2i(x + w, y + h);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2i(x + w, y);
  glEnd();
  // Texturing is switched off before the outline, which would otherwise be drawn with the texture
  // applied instead of in plain colour.
  glBindTexture(GL_TEXTURE_2D, 0);
  GL::DisableTexture2D();
  SetFormColor(IsHoverControl(this) ? hoverColor : kDockedBorder);
  glLineWidth(1.25f);
  glBegin(GL_LINE_LOOP);
  glVertex2i(x, y);
  glVertex2i(x, y + h);
  glVertex2i(x + w, y + h);
  glVertex2i(x + w, y);
  glEnd();
  glLineWidth(1.0f);
}

void MinimalForm::DrawHorizontalTab() {
  const int32_t bw = autoHideBox->GetWidth();
  const int32_t bh = autoHideBox->GetHeight();
  GL::PushMatrix();
  glTranslatef(0.0f, static_cast<float>(dockSide == kDockTop ? height : -(bh + 4)), 0.0f);
  DrawTabBackground(0, 0, tabLength, bh + 4);
  if (Toolkit().DefaultFont) {
    SetFormColor(TintColor);
    // Centres the caption in the part of the tab beyond the box: with a box 16 wide and a title of
    // 80, tabLength is 125 and the text starts at 16 + 54 - 40 = 30.
    Toolkit().DefaultFont->DrawText(text, bw + (tabLength - bw) / 2 - titleWidth / 2, 0);
  }
  GL::PopMatrix();
}

void MinimalForm::DrawVerticalTab() {
  const int32_t bw = autoHideBox->GetWidth();
  // Hides the member left in this method; Render has already translated to the form's corner, so
  // the member is not needed.
  const bool left = dockSide == kDockLeft;
  GL::PushMatrix();
  glTranslatef(static_cast<float>(left ? width : -(bw + 4)), 0.0f, 0.0f);
  DrawTabBackground(0, 0, bw + 4, tabLength);
  if (Toolkit().DefaultFont) {
    SetFormColor(TintColor);
    const int32_t along = (tabLength - bw) / 2;
    if (left) {
      glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
      // After the quarter turn, text x runs down the tab and a text y of -15 becomes 15 pixels to
      // the right.
      Toolkit().DefaultFont->DrawText(text, bw + along - titleWidth / 2, -15);
    } else {
      glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
      // Turned the other way, the text reads upwards, so its start is negative: with the same
      // numbers it begins at -110, which is 110 down the tab, and ends at 30.
      Toolkit().DefaultFont->DrawText(text, -bw - along - titleWidth / 2, 0);
    }
  }
  GL::PopMatrix();
}

void MinimalForm::Render() {
  if (floating) {
    Control::Render();
    return;
  }
  if (hidden || Toolkit().Window.DocumentRoot == nullptr) return;
  GL::PushMatrix();
  glTranslatef(static_cast<float>(left), static_cast<float>(top), 0.0f);
  OnDraw();
  if (dockState != kDockHidden) {
    for (size_t i = children.size(); i-- > 0;) {
      // The index is tested again because rendering a child may shrink the list. Going backwards
      // draws the first child last.
      if (i < children.size() && children[i] != nullptr) children[i]->Render();
    }
  }
  GL::PopMatrix();
}

bool TakeSlideFrameRequest() {
  const bool requested = slide_frame_requested;
  slide_frame_requested = false;
  return requested;
}
