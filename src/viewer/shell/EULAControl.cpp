/*
 * Turns a text into one label per line and draws the part of that stack which the scroll position
 * selects. SetText builds the labels and registers each twice: as a child, for drawing, and with
 * the layout, which deletes it. The measured content height and the control's own height then give
 * ScrollOffset its range. OnDraw shifts and clips by that offset, while the wheel only moves the
 * scroll bar, from which the next draw reads the position.
 */
#include "viewer/shell/EULAControl.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/GLNesting.h"
#include "gui/Label.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "gui/Slider.h"
#include "gui/StretchLayout.h"
#include "gui/VerticalLayout.h"
#include "platform/VirtualKeys.h"

namespace {
// One piece per line feed-separated part, each keeping its line feed: n line feeds give n + 1
// pieces, the last one empty when the text ends in a line feed.
std::vector<std::string> SplitAtLineFeeds(const std::string& text) {
  // Starting with one piece means that an empty text still gives one empty label; "a\nb" gives
  // "a\n" and "b".
  std::vector<std::string> pieces(1);
  for (const char c : text) {
    pieces.back() += c;
    if (c == '\n') pieces.emplace_back();
  }
  return pieces;
}
}  // namespace

EULAControl::EULAControl(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                         int32_t height)
    : Control(parent, name, top, left, width, height), layout(std::make_unique<VerticalLayout>()) {
  text = "End User License Agreement";
}

EULAControl::~EULAControl() {
  // The children are the layout's labels, so the list lets go of them before Clear(true) deletes
  // them.
  ReleaseChildren();
  layout->Clear(true);
}

Control* EULAControl::FindControlAt(const MouseEventArgs& event) { return Contains(event) ? this : nullptr; }

void EULAControl::Render() { OnDraw(); }

void EULAControl::DispatchMouse(MouseEventArgs& event) {
  if (parent != nullptr) parent->MoveChildToFront(this);
  Control::DispatchMouse(event);
}

// The margins are not used: the lines start at the control's own corner.
void EULAControl::Layout(int32_t marginX, int32_t marginY) {
  layout->SetBounds(0, 0, width, height);
  StoreContentSize();
}

void EULAControl::StoreContentSize() {
  contentHeight = layout->GetHeight();
  contentWidth = layout->GetWidth();
}

float EULAControl::ScrollPosition() { return scrollBar != nullptr ? scrollBar->GetPosition() : 0.0f; }

int32_t EULAControl::ScrollOffset() {
  // With content 1000 high, a height of 400 and position 0.5 the offset is 300; content only 200
  // high gives -100, which becomes 0 below.
  const int32_t offset = static_cast<int32_t>(static_cast<float>(contentHeight - height) * ScrollPosition());
  return std::max(offset, 0);
}

int32_t EULAControl::LineCount() const { return static_cast<int32_t>(layout->Items().size()); }

void EULAControl::OnDraw() {
  GL::PushMatrix();
  glTranslatef(static_cast<float>(left), static_cast<float>(top), 0.0f);
  DrawBorder(DefaultBorderColor);
  bool scissor = false;
  PushScissor(*this, scissor);
  const int32_t offset = ScrollOffset();
  GL::PushMatrix();
  glTranslatef(0.0f, static_cast<float>(-offset), 0.0f);
  // Lines scrolled out of the area are clipped anyway; drawing text is the costly part of a frame.
  for (size_t i = children.size(); i-- > 0;) {
    Control* line = i < children.size() ? children[i] : nullptr;
    // Line positions are unscrolled, so they are compared with the range from offset to offset +
    // height: at offset 300 a line from 290 to 310 is still drawn.
    if (line != nullptr && line->Bottom() >= offset && line->GetTop() <= offset + height) line->Render();
  }
  GL::PopMatrix();
  PopScissor(scissor);
  GL::PopMatrix();
}

void EULAControl::OnMouseMove(MouseEventArgs& event) {
  BringToFront();
  event.handled = true;
}

void EULAControl::OnLeftClick(MouseEventArgs& event) {
  BringToFront();
  event.handled = true;
}

void EULAControl::OnRightClick(MouseEventArgs& event) {
  BringToFront();
  event.handled = true;
}

void EULAControl::OnMouseWheel(MouseEventArgs& event) {
  if (event.handled) return;
  const int32_t line = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0;
  const float lines = Toolkit().Window.IsKeyDown(platform::vk::kShift) ? 1.0f : 5.0f;
  const float step = (event.wheel > 0 ? -1.0f : 1.0f) * lines;
  if (scrollBar != nullptr && contentHeight > 0) {
    // With a line height of 20 and content 1000 high, a notch without Shift changes the position
    // by 0.1; at height 400 that is 60 units of offset, since the position spans content minus
    // height.
    const float moved = ScrollPosition() + static_cast<float>(line) / static_cast<float>(contentHeight) * step;
    scrollBar->SetPosition(std::clamp(moved, 0.0f, 1.0f));
    if (Control* form = scrollBar->GetParent()) form->OnChildActivated(scrollBar);
  }
  event.handled = true;
}

int32_t EULAControl::WidthAtLeast(int32_t offered) { return width; }
int32_t EULAControl::MinimumWidth() { return width; }
int32_t EULAControl::HeightAtLeast(int32_t offered) { return height; }
int32_t EULAControl::MinimumHeight() { return height; }

void EULAControl::SetText(const std::string& agreement) {
  if (scrollBar != nullptr) scrollBar->SetPosition(0.0f);
  {
    ScopedLock hold(lock);
    while (!children.empty()) RemoveChild(children.front());
    layout->Clear(true);
  }
  for (const std::string& piece : SplitAtLineFeeds(agreement)) {
    Label* label = new Label(this, "Label", 0, 0, 0, piece, kLabelLeft);  // deleted by layout->Clear(true)
    AddChild(label);
    layout->AddStretched(new StretchLayout(kStretchWidth, label, LayoutPlacement::KeepSize));
  }
  Layout(7, 7);
  SetWidth(layout->MinimumWidth());
  if (parent != nullptr) parent->Relayout();
  // The parent's relayout can give this control new bounds, so the content size is taken again
  // afterwards.
  StoreContentSize();
}
