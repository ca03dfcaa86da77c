/*
 * Turns a list of regions into headings with link lines, and keeps that list scrolled, clickable,
 * copied and saved. LoadForRegions reads the settings, sorts the regions and has BuildHeadings
 * make one heading per group, after which Layout stacks them in a content space that may be larger
 * than the view. Drawing subtracts the scroll offsets and event handling adds them, so headings
 * work in content coordinates throughout. Clicks on headings and moves end in CommitChange, which
 * lays out again, copies the report to the clipboard and writes the custom settings file.
 */
#include "tools/DiagnosticText.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "atlas/DiagnosticInformation.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/Scene.h"
#include "core/Log.h"
#include "gui/Clipboard.h"
#include "gui/CursorShape.h"
#include "gui/Font.h"
#include "gui/GLNesting.h"
#include "gui/HeldKeys.h"
#include "gui/Menu.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"
#include "tools/DiagnosticHeading.h"
#include "tools/DiagnosticLink.h"
#include "tools/HeadingSettings.h"
#include "tools/ReportRegionOrder.h"
#include "tools/ReportTabs.h"

namespace {

constexpr char kReportFooter[] = "\r\n\tVexa, by Tarvello Information Systems";
constexpr int32_t kDiagnosticTextMargin = 7;

// The hidden part of the content along one axis for a bar's position; a bar the view does not
// need goes back to 0.
int32_t ScrollOffset(int32_t content, int32_t view, Slider* bar) {
  if (bar == nullptr) return 0;
  if (content <= view) {
    bar->SetPosition(0.0f);
    return 0;
  }
  const float position = bar->GetPosition();
  if (position < 0.01f) return 0;
  // With content of 1000, a view of 400 and the bar at 0.5, floor(600 * 0.5) = 300 pixels are
  // hidden before the view; at 1 it is 600 and the content's end meets the view's edge.
  return static_cast<int32_t>(std::floor(static_cast<double>(content - view) * position));
}

// Shows the bar while the content is larger than the view, else hides it back at 0.
void ShowBarWhenNeeded(Slider* bar, int32_t content, int32_t view) {
  if (bar == nullptr) return;
  if (view >= content) {
    bar->SetPosition(0.0f);
    bar->Hide();
  } else {
    bar->Show();
  }
}

}  // namespace

DiagnosticText::DiagnosticText(Control* parent, const std::string& name, int32_t top, int32_t left,
                               int32_t width, int32_t height)
    : Control(parent, name, top, left, width, height),
      menu_(std::make_unique<Menu>(nullptr, "DiagnosticTextHeaderContextMenu")) {
  SetBorder(true);
  SetClip(true);
  const auto add_move = [this](const char* item, void (DiagnosticText::*move)(DiagnosticHeading*)) {
    menu_->AddCallbackItem(item, [this, move](const std::string&, Control* target) {
      if (auto* heading = dynamic_cast<DiagnosticHeading*>(target)) (this->*move)(heading);
    });
  };
  add_move("Move To Top", &DiagnosticText::MoveToTop);
  add_move("Move Up", &DiagnosticText::MoveUp);
  add_move("Move Down", &DiagnosticText::MoveDown);
  add_move("Move To Bottom", &DiagnosticText::MoveToBottom);
  Layout(kDiagnosticTextMargin, kDiagnosticTextMargin);
}

DiagnosticText::~DiagnosticText() = default;

Control* DiagnosticText::FindControlAt(const MouseEventArgs& event) {
  // Answers for its headings and links too, since their positions are in content space and the
  // pointer's is not; the mouse handlers below do the translation.
  return Contains(event) ? this : nullptr;
}

void DiagnosticText::OnChildActivated(Control*) { CommitChange(); }

void DiagnosticText::Layout(int32_t, int32_t) {
  contentWidth_ = 0;
  contentHeight_ = 0;
  wrapWidth_ = width;
  for (const auto& heading : headings_) {
    heading->WrapTo(width - kDiagnosticTextMargin);  // text stays clear of the right border
    heading->SetTop(contentHeight_);
    heading->SetLeft(0);
    contentWidth_ = std::max(contentWidth_, heading->GetWidth());
    for (const auto& link : heading->Links())
      contentWidth_ = std::max(contentWidth_, link->GetWidth());
    // ExtentHeight relies on the lines WrapTo has just made. A first heading of 100 pixels puts
    // the second at 100.
    contentHeight_ += heading->ExtentHeight();
  }
}

void DiagnosticText::OnUpdate() {
  if (width != wrapWidth_) Layout(kDiagnosticTextMargin, kDiagnosticTextMargin);  // the form was resized: wrap again
  for (const auto& heading : headings_) heading->Update();
  ShowBarWhenNeeded(vertical_, contentHeight_, height);
  ShowBarWhenNeeded(horizontal_, contentWidth_, width);
}

void DiagnosticText::OnDraw() {
  GL::PushMatrix();
  glTranslatef(static_cast<float>(-HorizontalOffset()), static_cast<float>(-VerticalOffset()),
               0.0f);
  for (const auto& heading : headings_) heading->Render();
  GL::PopMatrix();
}

// With the body's top at 64 and 300 pixels scrolled away, a pointer at y 100 becomes 100 + 300 -
// 64 = 336.
MouseEventArgs DiagnosticText::ContentEvent(const MouseEventArgs& event) {
  MouseEventArgs content = event;
  content.x += HorizontalOffset() - left;
  content.y += VerticalOffset() - top;
  return content;
}

template <typename Handler>
void DiagnosticText::PassToHeadings(MouseEventArgs& event, Handler handler) {
  MouseEventArgs content = ContentEvent(event);
  // By index: a click may reorder the list, and the loop stops at the heading that took it.
  for (std::size_t i = 0; i < headings_.size() && !content.handled; ++i)
    handler(*headings_[i], content);
  event.handled = content.handled;
}

void DiagnosticText::OnMouseMove(MouseEventArgs& event) {
  if (!Contains(event)) return;
  SetCursorShape(kArrowCursor);
  // Forgotten on each move and set again by whichever line is hit, so no line stays lit once the
  // pointer is over blank space in the body.
  hoverItem_ = nullptr;
  PassToHeadings(event, [](DiagnosticHeading& h, MouseEventArgs& e) { h.OnMouseMove(e); });
  if (!event.handled && ObjectStateRegistry::HighlightedCount() > 0 && scene_ != nullptr)
    ObjectStateRegistry::ClearHighlight(true, scene_->Actions());
  event.handled = true;
}

void DiagnosticText::OnLeftClick(MouseEventArgs& event) {
  if (!Contains(event)) return;
  BringToFront();
  SetCursorShape(kArrowCursor);
  PassToHeadings(event, [](DiagnosticHeading& h, MouseEventArgs& e) { h.OnLeftClick(e); });
  event.handled = true;
}

void DiagnosticText::OnRightClick(MouseEventArgs& event) {
  if (!Contains(event)) return;
  BringToFront();
  SetCursorShape(kArrowCursor);
  PassToHeadings(event, [](DiagnosticHeading& h, MouseEventArgs& e) { h.OnRightClick(e); });
  event.handled = true;
}

void DiagnosticText::OnMouseWheel(MouseEventArgs& event) {
  if (event.handled || vertical_ == nullptr || contentHeight_ <= 0 || !Toolkit().DefaultFont) return;
  const float step = (event.wheel > 0 ? -1.0f : 1.0f) * (ShiftHeld() ? 1.0f : 5.0f);
  // One text line as a share of the content: a line of 16 in 1600 is 0.01, so a wheel event moves
  // the bar by 0.05, or by 0.01 with Shift.
  const float line = static_cast<float>(Toolkit().DefaultFont->LineHeight()) / contentHeight_;
  vertical_->SetPosition(std::clamp(vertical_->GetPosition() + line * step, 0.0f, 1.0f));
  vertical_->NotifyParent();
  event.handled = true;
}

bool DiagnosticText::SaveOrLoadState(bool, int32_t, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  Log("DiagnosticText Save Load");
  return true;
}

ChildShift DiagnosticText::ShiftOfChild(const Control*) {
  return {HorizontalOffset(), VerticalOffset()};
}

int32_t DiagnosticText::HorizontalOffset() {
  return ScrollOffset(contentWidth_, width, horizontal_);
}

int32_t DiagnosticText::VerticalOffset() { return ScrollOffset(contentHeight_, height, vertical_); }

void DiagnosticText::SetScrollBars(Slider* vertical, Slider* horizontal) {
  vertical_ = vertical;
  horizontal_ = horizontal;
}

void DiagnosticText::LoadForRegions(const std::vector<CrossedStructure>& regions,
                                    const std::string& file) {
  ClearHeadings();
  // The settings must be in place before BuildHeadings asks which headings start expanded; a file
  // that cannot be read gives way to the defaults.
  if (!ReadHeadersFile(file)) ReadHeadersFile(kDefaultHeadingsFile);
  // Sorted as a copy, as the form passes the body's present regions back in to rebuild.
  std::vector<CrossedStructure> sorted = regions;
  SortReportRegions(sorted);
  BuildHeadings(sorted);
}

void DiagnosticText::BuildHeadings(const std::vector<CrossedStructure>& regions) {
  regions_ = regions;
  std::vector<const DiagnosticGroup*> groups;
  bool any_without_info = false;
  for (const CrossedStructure& region : regions_) {
    if (region.Diagnostic == nullptr) {
      any_without_info = true;
      continue;
    }
    const DiagnosticGroup* group = region.Diagnostic->Group;
    if (group == nullptr || std::find(groups.begin(), groups.end(), group) != groups.end())
      continue;
    // With a tab set, only groups whose Id is in its headers stay; with none, no group is left
    // out.
    if (currentTab_ != nullptr &&
        std::find(currentTab_->headers.begin(), currentTab_->headers.end(), group->Id) ==
            currentTab_->headers.end())
      continue;
    groups.push_back(group);
  }
  std::stable_sort(groups.begin(), groups.end(), ReportGroupLess);
  // Added after the sort and past the tab filter, so it comes last under every tab.
  if (any_without_info) groups.push_back(&AlsoRelevantGroup());
  for (const DiagnosticGroup* group : groups) {
    auto heading =
        std::make_unique<DiagnosticHeading>(this, *group, HeadingSettingEnabled(group->Id));
    heading->SetScene(scene_);
    for (const CrossedStructure& region : regions_) {
      // Groups were gathered by pointer but lines are matched by GroupId, so a region lands under
      // its own group only when the two agree. Regions without information go to the group with Id
      // 0.
      const bool in_group =
          region.Diagnostic != nullptr ? region.Diagnostic->GroupId == group->Id : group->Id == 0;
      if (in_group) heading->AddLink(region);
    }
    heading->SortLinks();
    headings_.push_back(std::move(heading));
  }
  Layout(kDiagnosticTextMargin, kDiagnosticTextMargin);
  // The settings file is not written here, so a rebuild with the defaults leaves the custom file
  // as it was until the next CommitChange.
  CopyReportText();
}

void DiagnosticText::SetAllExpanded(bool expanded) {
  for (const auto& heading : headings_) expanded ? heading->Enable() : heading->Disable();
  CommitChange();
}

void DiagnosticText::AllOn() { SetAllExpanded(true); }
void DiagnosticText::AllOff() { SetAllExpanded(false); }

void DiagnosticText::Move(DiagnosticHeading* heading,
                          const std::function<int32_t(int32_t index, int32_t last)>& place) {
  const auto found = std::find_if(headings_.begin(), headings_.end(),
                                  [heading](const auto& h) { return h.get() == heading; });
  if (found != headings_.end()) {
    const int32_t last = static_cast<int32_t>(headings_.size()) - 1;
    const int32_t to = place(static_cast<int32_t>(found - headings_.begin()), last);
    // Up from index 0 gives -1 and Down from the last gives last + 1; both leave the order as it
    // is.
    if (to >= 0 && to <= last) {
      // Held here across the erase, which would otherwise destroy a heading that may be in the
      // middle of handling the click.
      std::unique_ptr<DiagnosticHeading> moved = std::move(*found);
      headings_.erase(found);
      // The target is the index after the move: taking B out of A B C D leaves A C D, and
      // inserting it at 3 gives A C D B.
      headings_.insert(headings_.begin() + to, std::move(moved));
    }
  }
  CommitChange();
}

void DiagnosticText::MoveToTop(DiagnosticHeading* heading) {
  Move(heading, [](int32_t, int32_t) { return 0; });
}
void DiagnosticText::MoveUp(DiagnosticHeading* heading) {
  Move(heading, [](int32_t index, int32_t) { return index - 1; });
}
void DiagnosticText::MoveDown(DiagnosticHeading* heading) {
  Move(heading, [](int32_t index, int32_t) { return index + 1; });
}
void DiagnosticText::MoveToBottom(DiagnosticHeading* heading) {
  Move(heading, [](int32_t, int32_t last) { return last; });
}

bool DiagnosticText::ReadHeadersFile(const std::string& file) {
  return ReadHeadingSettingsFile(file);
}

bool DiagnosticText::WriteHeadersFile(const std::string& file) {
  // Only the headings now in the report are renewed; settings of groups the current tab hides keep
  // their values. The third heading is stored with 200.
  for (std::size_t i = 0; i < headings_.size(); ++i) {
    const DiagnosticHeading& heading = *headings_[i];
    const int32_t uid = heading.Group().Id;
    HeadingSettings()[uid] =
        HeadingSetting{uid, heading.Text(), heading.IsExpanded(), static_cast<int32_t>(i) * 100};
  }
  return WriteHeadingSettingsFile(file);
}

std::string DiagnosticText::ReportText() const {
  std::string report;
  for (const auto& heading : headings_) report += heading->ReportText();
  return report;
}

void DiagnosticText::CopyReportText() {
  const std::string report = ReportText();
  // An empty report leaves the clipboard as it was.
  if (!report.empty()) CopyTextToClipboard(report + kReportFooter);
}

void DiagnosticText::CommitChange() {
  Layout(kDiagnosticTextMargin, kDiagnosticTextMargin);
  CopyReportText();
  WriteHeadersFile(kCustomHeadingsFile);
}

void DiagnosticText::ClearHeadings() {
  // May point to a heading or link about to be destroyed, so it is reset along with them.
  hoverItem_ = nullptr;
  headings_.clear();
}
