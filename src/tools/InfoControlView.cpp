// How the list scrolls, draws its tree and hands the mouse and the wheel to its rows.
//
// Offsets: the content is shifted by the bars' share of what does not fit (a bar at 1 shows the
// end); a bar below 0.01 counts as 0; a bar whose content fits goes back to 0.
// Mouse: a copy of the event moves into row space (plus the offsets, minus the list's place) and
// goes to the current root; outside the list the copy arrives handled, so no row takes it.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "gui/CursorShape.h"
#include "gui/GLNesting.h"
#include "gui/HeldKeys.h"
#include "gui/Scissor.h"
#include "gui/Slider.h"
#include "tools/InfoControl.h"

void InfoControl::Render() {
  if (!hidden) OnDraw();
}

void InfoControl::OnUpdate() {
  if (parent != nullptr) parent->MoveChildToBack(this);
  if (currentRoot == nullptr) {
    Scene* dazo = scene_;
    if (dazo == nullptr || dazo->CurrentBodyArea() == nullptr) return;
    // An area without a tree is not tried again every frame (each try collapses and logs).
    if (dazo->CurrentBodyAreaNumber() == bodyAreaNumber) return;
    Initialize(dazo->CurrentBodyAreaNumber());
    if (currentRoot == nullptr) return;
  }
  if (changeSnapshot > 0 && changeSnapshot != ObjectStateRegistry::VisibilityChangeCount())
    BuildCurrentList();
  const int32_t row_height = InfoRowHeight();
  visibleRows = height / row_height + 1;
  totalRows = std::max(currentRoot->CountVisibleRows(contentWidth), visibleRows);
  const auto settle = [](Slider* bar, bool needed) {
    if (bar == nullptr) return;
    if (needed) {
      bar->Show();
      return;
    }
    bar->Hide();
    bar->SetPosition(0.0f);
  };
  settle(verticalBar, totalRows > visibleRows);
  settle(horizontalBar, contentWidth > width);
}

void InfoControl::OnDraw() {
  if (currentRoot == nullptr) return;
  GL::PushMatrix();
  glTranslatef(static_cast<float>(left), static_cast<float>(top), 0.0f);
  DrawBorder(borderColor);
  bool scissor = false;
  PushScissor(*this, scissor);
  glTranslatef(static_cast<float>(-HorizontalOffset()), static_cast<float>(-VerticalOffset()),
               0.0f);
  GL::PushAttrib(GL_LINE_BIT);
  glLineWidth(2.0f);
  currentRoot->OnDraw();
  GL::PopAttrib();
  PopScissor(scissor);
  GL::PopMatrix();
}

int32_t InfoControl::HorizontalOffset() {
  if (width < contentWidth) {
    const float p = horizontalBar != nullptr ? horizontalBar->GetPosition() : 0.0f;
    return p < 0.01f ? 0 : static_cast<int32_t>(std::floor((contentWidth - width) * p));
  }
  if (horizontalBar != nullptr) horizontalBar->SetPosition(0.0f);
  return 0;
}

int32_t InfoControl::VerticalOffset() {
  if (visibleRows < totalRows) {
    const float p = verticalBar != nullptr ? verticalBar->GetPosition() : 0.0f;
    return p < 0.01f
               ? 0
               : static_cast<int32_t>(std::floor((totalRows - visibleRows) * InfoRowHeight() * p));
  }
  if (verticalBar != nullptr) verticalBar->SetPosition(0.0f);
  return 0;
}

template <typename Handler>
bool InfoControl::RouteToRows(MouseEventArgs& event, Handler handler) {
  if (currentRoot == nullptr) return false;
  MouseEventArgs copy = event;
  if (!Contains(event)) copy.handled = true;
  copy.x += HorizontalOffset() - left;
  copy.y += VerticalOffset() - top;
  (currentRoot->*handler)(copy);
  return copy.handled;
}

void InfoControl::OnMouseMove(MouseEventArgs& event) {
  if (scene_ != nullptr) ObjectStateRegistry::ClearHighlight(false, scene_->Actions());
  SetCursorShape(kArrowCursor);
  const bool inside = Contains(event);
  const bool taken = RouteToRows(event, &InfoItem::OnMouseMove);
  if (inside && !taken && scene_ != nullptr) scene_->Actions().SetHighlightedNames("", "");
  if (taken) event.handled = true;
}

void InfoControl::OnLeftClick(MouseEventArgs& event) {
  if (parent != nullptr) parent->BringToFront();
  RouteToRows(event, &InfoItem::OnLeftClick);
  event.handled = true;
}

void InfoControl::OnRightClick(MouseEventArgs& event) {
  if (parent != nullptr) parent->BringToFront();
  RouteToRows(event, &InfoItem::OnRightClick);
  event.handled = true;
}

void InfoControl::OnLeftDrag(MouseEventArgs& event) {
  if (!event.handled && Contains(event) && !event.leftDown) OnLeftClick(event);
}

void InfoControl::OnMouseWheel(MouseEventArgs& event) {
  if (event.handled || verticalBar == nullptr) return;
  const double rows = ShiftHeld() ? 1.0 : 5.0;
  ScrollRows((event.wheel > 0 ? -1.0 : 1.0) * rows);
  OnMouseMove(event);
  event.handled = true;
}

void InfoControl::ScrollRows(double step) {
  const int32_t hidden_rows = totalRows - visibleRows;
  if (hidden_rows <= 0) return;
  const double moved = verticalBar->GetPosition() + step / hidden_rows;
  MoveBar(verticalBar, static_cast<float>(std::clamp(moved, 0.0, 1.0)));
}

void InfoControl::KeepScrollPosition(const std::function<void()>& toggle) {
  const int32_t before = RowCount() - visibleRows;
  toggle();
  const int32_t after = RowCount() - visibleRows;
  if (verticalBar == nullptr) return;
  const float kept =
      after > 0 ? std::clamp(verticalBar->GetPosition() * before / after, 0.0f, 1.0f) : 0.0f;
  MoveBar(verticalBar, kept);
}

void InfoControl::MoveBar(Slider* bar, float position) {
  bar->SetPosition(position);
  bar->NotifyParent();
}
