/*
 * Fits a panel around one owned layout and passes mouse input on to the activation and context
 * menu hooks. Relayout calls Layout with the stored margins; Layout places the content, grows the
 * panel and places it again.
 */
#include "gui/Panel.h"

#include <algorithm>

#include "gui/ContextMenuClick.h"
#include "gui/ToolkitContext.h"

namespace {

constexpr ColorRGBA kPanelBorder{96, 96, 96, 255};

// The larger of the current and the needed size, but the window's size once that is reached.
int32_t GrownSize(int32_t current, int32_t needed, int32_t window) {
  // With a window of 240, a need of 250 gives 240, and a current size of 300 is also cut to 240.
  const int32_t grown = std::max(current, needed);
  return grown >= window ? window : grown;
}

}  // namespace

Panel::Panel(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height)
    : Control(parent, name, top, left, width, height) {
  border = true;
  borderColor = kPanelBorder;
}

Panel::~Panel() = default;

void Panel::SetLayout(AutoLayout* layout) { layout_.reset(layout); }

// Takes effect at the next Relayout; nothing moves here.
void Panel::SetMargins(int32_t horizontal, int32_t vertical) {
  marginX_ = horizontal;
  marginY_ = vertical;
}

void Panel::Layout(int32_t mx, int32_t my) {
  if (!layout_) return;
  layout_->SetBounds(my, mx, width - 2 * mx, height - 2 * my);
  const WindowState& window = Toolkit().Window;
  SetWidth(GrownSize(width, layout_->MinimumWidth() + 2 * mx, window.Width));
  SetHeight(GrownSize(height, layout_->MinimumHeight() + 2 * my, window.Height));
  layout_->SetBounds(my, mx, width - 2 * mx, height - 2 * my);
}

void Panel::Relayout() { Layout(marginX_, marginY_); }

void Panel::OnLeftClick(MouseEventArgs&) { OnChildActivated(this); }

void Panel::OnRightClick(MouseEventArgs& event) { OpenContextMenuOnRightClick(*this, event); }

void Panel::OnLeftDrag(MouseEventArgs& event) {
  // Events during the drag still have leftDown set and do nothing.
  if (!event.leftDown && event.leftChanged) OnLeftClick(event);
}

// The extra 1 is not part of what Layout grows to: a layout minimum of 100 reports 107 here, while
// Layout asks for 106.
int32_t Panel::MinimumWidth() { return layout_ ? layout_->MinimumWidth() + 2 * marginX_ + 1 : width; }

int32_t Panel::MinimumHeight() { return layout_ ? layout_->MinimumHeight() + 2 * marginY_ + 1 : height; }
