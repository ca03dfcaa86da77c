/*
 * Draws one group's title and passes pointer events on to its toggle, its move buttons and its
 * link lines. Events arrive in the body's content space and are shifted by left and top before a
 * child sees them; the title's own band is tested first, then the links. The expanded_ flag is
 * shared with the toggle and decides whether links are shown, hit, measured and reported. Changes
 * travel up through NotifyParent to the body, whose layout comes back down through WrapTo.
 */
#include "tools/DiagnosticHeading.h"

#include <GL/gl.h>

#include <algorithm>

#include "atlas/DiagnosticInformation.h"
#include "gui/CursorShape.h"
#include "gui/DownButton.h"
#include "gui/Font.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/PictureToggleButton.h"
#include "gui/ToolkitContext.h"
#include "gui/UpButton.h"
#include "tools/DiagnosticLink.h"
#include "tools/DiagnosticText.h"
#include "tools/ReportRegionOrder.h"

namespace {

constexpr int32_t kToggleLeft = 10;
constexpr int32_t kToggleSize = 20;
constexpr int32_t kGap = 10;  // toggle to buttons, buttons to text
constexpr ColorRGBA kHoverTextColor{128, 128, 255, 255};
constexpr ColorRGBA kTextColor{255, 255, 255, 255};

}  // namespace

// The group is kept by reference and must outlive the heading.
DiagnosticHeading::DiagnosticHeading(DiagnosticText* owner, const DiagnosticGroup& group,
                                     bool expanded)
    : Control(owner, "DiagnosticHeading", 0, 0, 0, 0),
      owner_(owner),
      group_(group),
      expanded_(expanded) {
  SetText(group.Name);
  toggle_ = std::make_unique<PictureToggleButton>(this, "Enabled", 0, kToggleLeft, kToggleSize,
                                                  kToggleSize, 127, 125, "");
  // The toggle works on expanded_ itself, so AfterToggle already reads the new value when
  // OnChildActivated runs.
  toggle_->Bind(&expanded_, false);
  // The two buttons share the toggle's height: for a height of 20, Up starts at 0 and Down at 10.
  const int32_t half_line = toggle_->GetHeight() / 2;
  const int32_t buttons_left = toggle_->Right() + kGap;
  up_ = std::make_unique<UpButton>(this, "Up", 0, buttons_left, 0, half_line);
  down_ = std::make_unique<DownButton>(this, "Down", half_line, buttons_left, 0, half_line);
  for (Control* child : {static_cast<Control*>(toggle_.get()), static_cast<Control*>(up_.get()),
                         static_cast<Control*>(down_.get())})
    AddChild(child);
  WrapTo(0);
}

DiagnosticHeading::~DiagnosticHeading() = default;

bool DiagnosticHeading::IsHoverItem(const Control* item) const {
  return owner_->HoverItem() == item;
}

void DiagnosticHeading::SetHoverItem(Control* item) { owner_->SetHoverItem(item); }

MouseEventArgs DiagnosticHeading::Local(const MouseEventArgs& event) const {
  MouseEventArgs local = event;
  local.x -= left;
  local.y -= top;
  return local;
}

// The band runs across the visible width of the body, not just the text. The event is in content
// space, so with a body 400 wide scrolled right by 50 the visible part ends at 450, which is why
// the offset is added.
bool DiagnosticHeading::OnOwnLine(const MouseEventArgs& event) {
  return !event.handled && event.y >= top && event.y <= top + height && event.x >= left &&
         event.x <= left + owner_->GetWidth() + owner_->HorizontalOffset();
}

template <typename Handler>
void DiagnosticHeading::PassToLinks(MouseEventArgs& event, Handler handler) {
  if (!expanded_ || event.handled) return;
  MouseEventArgs local = Local(event);
  for (std::size_t i = 0; i < links_.size() && !local.handled; ++i) handler(*links_[i], local);
  event.handled = local.handled;
}

void DiagnosticHeading::AfterToggle() {
  // Overwrites ticks set one by one: expanding ticks every line, collapsing clears them all.
  for (const auto& link : links_) link->SetEnabled(expanded_);
}

// A link that reports here matches no branch and is only passed on to the body.
void DiagnosticHeading::OnChildActivated(Control* child) {
  if (child == toggle_.get())
    AfterToggle();
  else if (child == up_.get())
    owner_->MoveUp(this);
  else if (child == down_.get())
    owner_->MoveDown(this);
  NotifyParent();
}

void DiagnosticHeading::OnUpdate() {
  for (const auto& link : links_) expanded_ ? link->Show() : link->Hide();
}

void DiagnosticHeading::OnDraw() {
  if (!Toolkit().DefaultFont) return;
  const ColorRGBA& color = IsHoverItem(this) ? kHoverTextColor : kTextColor;
  glColor4ub(color.r, color.g, color.b, Toolkit().Window.GuiAlpha);
  const int32_t row = RowHeight();
  // With rows of 20 and a font line of 14 the text sits 3 pixels down, so the second line is drawn
  // at 23.
  const int32_t centring = (row - Toolkit().DefaultFont->LineHeight()) / 2;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    Toolkit().DefaultFont->DrawText(lines_[i], TextLeft(),
                                    static_cast<int32_t>(i) * row + centring);
}

void DiagnosticHeading::OnMouseMove(MouseEventArgs& event) {
  if (OnOwnLine(event)) {
    SetCursorShape(kArrowCursor);
    SetHoverItem(this);
    event.handled = true;
    return;
  }
  PassToLinks(event, [](DiagnosticLink& link, MouseEventArgs& e) { link.OnMouseMove(e); });
}

void DiagnosticHeading::OnLeftClick(MouseEventArgs& event) {
  if (OnOwnLine(event)) {
    SetCursorShape(kArrowCursor);
    // Shifted once, before the buttons act: a move changes the heading's top, and each button must
    // see the same point.
    MouseEventArgs local = Local(event);
    toggle_->OnLeftClick(local);
    up_->OnLeftClick(local);
    down_->OnLeftClick(local);
    NotifyParent();
    event.handled = true;
    return;
  }
  PassToLinks(event, [](DiagnosticLink& link, MouseEventArgs& e) { link.OnLeftClick(e); });
}

void DiagnosticHeading::OnRightClick(MouseEventArgs& event) {
  if (OnOwnLine(event)) {
    if (Menu* menu = owner_->HeadingMenu()) menu->OpenAtEvent(this, Toolkit().Input.current, this);
    NotifyParent();
    event.handled = true;
    return;
  }
  PassToLinks(event, [](DiagnosticLink& link, MouseEventArgs& e) { link.OnRightClick(e); });
}

void DiagnosticHeading::Disable() {
  expanded_ = false;
  OnChildActivated(toggle_.get());
}

void DiagnosticHeading::Enable() {
  expanded_ = true;
  OnChildActivated(toggle_.get());
}

void DiagnosticHeading::AddLink(const CrossedStructure& region) {
  for (const std::string& line : ReportLinkTexts(region)) {
    auto link = std::make_unique<DiagnosticLink>(region.Uid, this, line, expanded_);
    // The link takes the scene the heading has now, so SetScene must come before AddLink.
    link->SetScene(scene_);
    AddChild(link.get());
    links_.push_back(std::move(link));
  }
}

void DiagnosticHeading::SortLinks() {
  // Stable: lines of the same text keep the order of their regions.
  std::stable_sort(links_.begin(), links_.end(), [](const auto& a, const auto& b) {
    return DiagnosticLinkLess(a->Text(), b->Text());
  });
  PlaceLinks();
}

void DiagnosticHeading::PlaceLinks() {
  // A running position, not the heading's own top. With a text height of 40 and rows of 20, links
  // of 1 and 3 lines start at 40 and 60, and a next one at 120.
  int32_t top = height;
  for (const auto& link : links_) {
    link->SetTop(top);
    top += RowHeight() * static_cast<int32_t>(link->Lines().size());
  }
}

int32_t DiagnosticHeading::TextLeft() const { return up_->Right() + kGap; }

int32_t DiagnosticHeading::RowHeight() const { return toggle_->GetHeight(); }

void DiagnosticHeading::WrapTo(int32_t width) {
  const Font* font = Toolkit().DefaultFont.get();
  lines_ =
      font != nullptr ? font->WrapText(text, width - TextLeft()) : std::vector<std::string>{text};
  if (lines_.empty()) lines_.emplace_back();
  const int32_t text_width = font != nullptr ? font->MaxLineWidth(lines_) : 0;
  SetWidth(text_width + up_->GetWidth() + toggle_->GetWidth() + 20);
  // PlaceLinks starts from this height and counts the links' lines, so both must be renewed before
  // it runs.
  SetHeight(RowHeight() * static_cast<int32_t>(lines_.size()));
  for (const auto& link : links_) link->WrapTo(width, RowHeight());
  PlaceLinks();
}

std::string DiagnosticHeading::ReportText() const {
  if (!expanded_ || links_.empty()) return "";
  std::string report = text + "\r\n";
  for (const auto& link : links_)
    if (link->IsEnabled()) report += "\t" + link->Text() + "\r\n";
  return report;
}

int32_t DiagnosticHeading::ExtentHeight() const {
  // At 20 a row, a one-row heading with links of 1 and 2 lines takes 20 + 20 + 60 = 100 pixels
  // expanded and 40 collapsed.
  int32_t extent = height + RowHeight();
  if (expanded_)
    for (const auto& link : links_)
      extent += RowHeight() * static_cast<int32_t>(link->Lines().size());
  return extent;
}
