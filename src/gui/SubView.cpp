/*
 * Scrolls a stack of controls inside a fixed rectangle. Layout compares the content's measured
 * size with the view, shows one of four prebuilt arrangements of the same content and bars, and
 * stores the size it measures afterwards. HorizontalOffset and VerticalOffset turn the bar
 * positions and that stored size into pixels; ShiftOfChild, FindControlAt and Render take their
 * shift from them, so drawing and hit testing agree. After the content changes, Layout has to run
 * again, directly or through Relayout or Refresh, before the offsets fit the new content.
 */
#include "gui/SubView.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "gui/ContextMenuClick.h"
#include "gui/GLNesting.h"
#include "gui/HorizontalLayout.h"
#include "gui/InputDispatch.h"
#include "gui/Scissor.h"
#include "gui/ToolkitContext.h"
#include "gui/Spacer.h"
#include "gui/StretchLayout.h"
#include "gui/VerticalLayout.h"

namespace {

constexpr ColorRGBA kViewBorder{96, 96, 96, 255};
constexpr ColorRGBA kDisabledShade{24, 24, 24, 255};
// Bars are one line of the default font thick; before the fonts exist, as thick as their pictures.
constexpr int32_t kBarThicknessWithoutFont = 16;
// Below this bar position the content is not shifted at all.
constexpr float kScrollDeadZone = 0.01f;

std::unique_ptr<AutoLayout> MakeLayout(bool horizontal, bool reverse) {
  std::unique_ptr<AutoLayout> layout;
  if (horizontal) {
    layout = std::make_unique<HorizontalLayout>();
  } else {
    layout = std::make_unique<VerticalLayout>();
  }
  layout->SetReverse(reverse);
  return layout;
}

int32_t Offset(Slider& bar, int32_t travel) {
  if (bar.IsHidden()) return 0;
  const float position = bar.GetPosition();
  if (position < kScrollDeadZone) return 0;
  return static_cast<int32_t>(std::floor(position * static_cast<float>(travel)));
}

}  // namespace

SubView::SubView(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height, bool horizontalContent, int32_t verticalMargin, int32_t horizontalMargin)
    : Control(parent, name, top, left, width, height),
      marginX_(horizontalMargin),
      marginY_(verticalMargin) {
  const int32_t thickness = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : kBarThicknessWithoutFont;
  verticalBar_ = std::make_unique<Slider>(this, "VerticalScrollbar", 0, 0, thickness, height, false);
  horizontalBar_ = std::make_unique<Slider>(this, "HorizontalScrollbar", 0, 0, width, thickness, true);
  verticalBar_->SetPosition(0.0f);
  horizontalBar_->SetPosition(0.0f);
  content_ = MakeLayout(horizontalContent, false);
  verticalBarCell_ =
      std::make_unique<StretchLayout>(kStretchHeight, verticalBar_.get(), LayoutPlacement::KeepSize);
  horizontalBarCell_ =
      std::make_unique<StretchLayout>(kStretchWidth, horizontalBar_.get(), LayoutPlacement::KeepSize);

  // The four arrangements hold raw pointers to the same content_ and bar cells, which the view
  // owns. They are built once here; Layout only switches between them.
  withoutBars_ = MakeLayout(true, false);
  withoutBars_->AddStretched(content_.get());

  withVerticalBar_ = MakeLayout(true, true);
  withVerticalBar_->AddStretched(content_.get());
  withVerticalBar_->Add(Toolkit().DefaultSpacer);
  withVerticalBar_->AddStretched(verticalBarCell_.get());

  withHorizontalBar_ = MakeLayout(false, true);
  withHorizontalBar_->AddStretched(content_.get());
  withHorizontalBar_->Add(Toolkit().DefaultSpacer);
  withHorizontalBar_->AddStretched(horizontalBarCell_.get());

  barsRow_ = MakeLayout(true, true);
  barsRow_->AddStretched(content_.get());
  barsRow_->AddStretched(verticalBarCell_.get());
  withBothBars_ = MakeLayout(false, true);
  withBothBars_->AddStretched(barsRow_.get());
  withBothBars_->AddStretched(horizontalBarCell_.get());

  borderColor = kViewBorder;
  // Has to come last: Layout dereferences both bars, the content and all four arrangements.
  Layout(marginX_, marginY_);
}

// Runs while content_ and the child list still exist, since each deleted control removes itself
// from that list.
SubView::~SubView() { SubView::DeleteChildren(); }

void SubView::AddContentChild(Control* control) {
  ScopedLock hold(Toolkit().GuiTreeLock);
  // The control goes into two lists: content_ stacks and measures it, children is what updating,
  // drawing and hit testing walk. The lock spans both entries and the layout.
  content_->Add(control);
  AddChild(control);
  Relayout();
}

void SubView::DeleteChildren() {
  // The destructor comes through here too, so the hover pointer must not stay on a view that is
  // about to go.
  if (IsHoverControl(this)) SetHoverControl(nullptr);
  ScopedLock hold(Toolkit().GuiTreeLock);
  // Each deleted control takes itself out of this view's children as it goes.
  content_->Clear(true);
  contentWidth_ = 0;
  contentHeight_ = 0;
}

void SubView::Relayout() { Layout(marginX_, marginY_); }
void SubView::Refresh() { Layout(marginX_, marginY_); }

void SubView::Layout(int32_t, int32_t) {
  AutoLayout* chosen = withoutBars_.get();
  if (!children.empty()) {
    // Content exactly as large as the view gets no bar. In a 200 x 100 view, content of 250 x 80
    // is only wider and gets the horizontal bar.
    const bool wider = content_->GetWidth() > width;
    const bool taller = content_->GetHeight() > height;
    if (wider && taller) {
      chosen = withBothBars_.get();
    } else if (wider) {
      chosen = withHorizontalBar_.get();
    } else if (taller) {
      chosen = withVerticalBar_.get();
    }
  }
  // Hide all first, then show the chosen one: the arrangements share their parts, so hiding
  // another one after Show would hide parts now in use.
  for (AutoLayout* arrangement : {withoutBars_.get(), withVerticalBar_.get(), withHorizontalBar_.get(),
                                  withBothBars_.get()}) {
    arrangement->Hide();
  }
  chosen->Show();
  arrangement_ = chosen;
  // A bar that drops out goes back to 0, so it starts from the beginning when it is shown again.
  if (verticalBar_->IsHidden()) verticalBar_->SetPosition(0.0f);
  if (horizontalBar_->IsHidden()) horizontalBar_->SetPosition(0.0f);

  const int32_t areaWidth = width - 2 * marginX_;
  const int32_t areaHeight = height - 2 * marginY_;
  arrangement_->SetBounds(marginY_, marginX_, areaWidth, areaHeight);
  content_->SetBounds(marginY_, marginX_, areaWidth, areaHeight);
  // Measured only after SetBounds, because the offsets must match the content as placed.
  contentWidth_ = content_->GetWidth();
  contentHeight_ = content_->GetHeight();
  verticalBar_->SetTop(0);
  horizontalBar_->SetLeft(0);
}

int32_t SubView::HorizontalOffset() {
  const int32_t barWidth = verticalBar_->IsHidden() ? 0 : verticalBar_->GetWidth();
  // The vertical bar covers part of the view, so its width adds to the travel. With a bar 16 wide,
  // content 250 and view 100, the travel is 166: position 0.5 shifts by 83, and position 1 brings
  // the content's right edge to 84, where the bar begins.
  return Offset(*horizontalBar_, barWidth + contentWidth_ - width);
}

int32_t SubView::VerticalOffset() {
  return Offset(*verticalBar_, horizontalBar_->GetHeight() + contentHeight_ - height);
}

ChildShift SubView::ShiftOfChild(const Control* child) {
  if (child == verticalBar_.get() || child == horizontalBar_.get()) return ChildShift();
  return ChildShift{HorizontalOffset(), VerticalOffset()};
}

void SubView::UpdateWithScrollBars() {
  if (hidden) return;
  OnUpdate();
  verticalBar_->Update();
  horizontalBar_->Update();
  // Walks by index and reads the size anew each turn, so an Update that changes the child list
  // cannot leave an invalid iterator.
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i] != nullptr) children[i]->Update();
  }
}

void SubView::MoveChild(Control* child, int step) {
  {
    ScopedLock hold(Toolkit().GuiTreeLock);
    if (children.size() < 2) return;
    const auto found = std::find(children.begin(), children.end(), child);
    if (found == children.end()) return;
    const ptrdiff_t index = found - children.begin();
    const ptrdiff_t neighbour = index + step;
    if (neighbour >= 0 && neighbour < static_cast<ptrdiff_t>(children.size())) {
      std::swap(children[index], children[neighbour]);
    }
  }
  Refresh();
}

// Index 0 is the front: FindControlAt tests it first and Render draws it last. Forward is
// therefore a step of -1.
void SubView::MoveChildForward(Control* child) { MoveChild(child, -1); }
void SubView::MoveChildBackward(Control* child) { MoveChild(child, +1); }

void SubView::OnChildActivated(Control* child) {
  if (parent == nullptr) return;
  parent->OnChildActivated(child);
  parent->OnChildActivated(this);
}

void SubView::OnLeftClick(MouseEventArgs&) {
  BringToFront();
  OnChildActivated(this);
}

void SubView::OnRightClick(MouseEventArgs& event) { OpenContextMenuOnRightClick(*this, event); }

Control* SubView::FindControlAt(const MouseEventArgs& event) {
  if (!disabled) {
    MouseEventArgs local = event;
    local.x -= left;
    local.y -= top;
    if (!horizontalBar_->IsHidden() && horizontalBar_->Contains(local)) return horizontalBar_->FindControlAt(local);
    if (!verticalBar_->IsHidden() && verticalBar_->Contains(local)) return verticalBar_->FindControlAt(local);
    // The offsets are added only after the bars were tested, since the bars do not scroll. With a
    // vertical offset of 83, a pointer 40 below the view's top looks for a child at 123.
    local.x += HorizontalOffset();
    local.y += VerticalOffset();
    for (size_t i = 0; i < children.size(); ++i) {
      Control* child = children[i];
      if (child == nullptr || child->IsHidden()) continue;
      if (child->Contains(local)) return child->FindControlAt(local);
    }
  }
  if (!hidden && Contains(event)) return this;
  return nullptr;
}

SubView::Area SubView::VisibleArea() {
  Area area{ScreenLeft(), ScreenBottomGL(), ScreenRight(), ScreenTopGL()};
  // OpenGL counts y from the bottom of the window, so the horizontal bar at the lower edge raises
  // y0, while the vertical bar on the right lowers x1.
  if (!verticalBar_->IsHidden()) area.x1 -= verticalBar_->GetWidth();
  if (!horizontalBar_->IsHidden()) area.y0 += horizontalBar_->GetHeight();
  return area;
}

void SubView::Render() {
  if (hidden) return;
  GL::PushMatrix();
  glTranslatef(static_cast<float>(left), static_cast<float>(top), 0.0f);
  verticalBar_->Render();
  horizontalBar_->Render();
  if (border) DrawBorder(IsHoverControl(this) ? DefaultHoverColor : borderColor);
  OnDraw();

  // The content moves by the offsets; the bars, the tooltip and the shading stay in place.
  const int32_t dx = HorizontalOffset();
  const int32_t dy = VerticalOffset();
  const Area area = VisibleArea();
  GL::PushMatrix();
  glTranslatef(static_cast<float>(-dx), static_cast<float>(-dy), 0.0f);
  // Back to front, so child 0 ends up on top. The size is checked again inside in case a child's
  // Render shortened the list.
  for (size_t i = children.size(); i-- > 0;) {
    if (i >= children.size() || children[i] == nullptr) continue;
    Control* child = children[i];
    if (!clip) {
      child->Render();
      continue;
    }
    // The child's window rectangle (scroll offsets counted), cut to the visible area.
    const int32_t x0 = std::max(child->ScreenLeft(), area.x0);
    const int32_t x1 = std::min(child->ScreenRight(), area.x1);
    const int32_t y0 = std::max(child->ScreenBottomGL(), area.y0);
    const int32_t y1 = std::min(child->ScreenTopGL(), area.y1);
    if (x1 < x0 || y1 < y0) continue;
    bool pushed = false;
    PushScissor(x0, y0, x1 - x0, y1 - y0, pushed);
    child->Render();
    PopScissor(pushed);
  }
  GL::PopMatrix();

  if (disabled) {
    WindowState& window = Toolkit().Window;
    const uint8_t opacity = window.GuiAlpha;
    GL::PushAttrib(GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    // Shades at a third of the current opacity, 85 for 255, so the content still shows through.
    // GuiAlpha belongs to the whole window and has to be put back.
    window.GuiAlpha = static_cast<uint8_t>(opacity / 3);
    FillRect(kDisabledShade);
    window.GuiAlpha = opacity;
    GL::PopAttrib();
  }
  GL::PopMatrix();
}
