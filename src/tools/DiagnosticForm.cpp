/*
 * Builds the report window and turns button presses into calls on the report body. The constructor
 * loads the group data and the tabs before it makes any control, because each tab gets a button
 * and the body is handed the address of the chosen tab. Defaults and the tab buttons rebuild the
 * report from the body's present regions with the default heading settings, while ShowForRegions
 * brings new regions and the custom settings. Layout and SetHeight both end in PlaceBody, which
 * fits the body and its bars under the button rows.
 */
#include "tools/DiagnosticForm.h"

#include <algorithm>
#include <vector>

#include "atlas/DiagnosticInformation.h"
#include "core/FileHelpers.h"
#include "core/Log.h"
#include "gui/Button.h"
#include "gui/Font.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HorizontalLayout.h"
#include "gui/ToolkitContext.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "gui/ToggleButton.h"
#include "gui/VerticalLayout.h"
#include "tools/DiagnosticText.h"

namespace {

constexpr int32_t kDiagnosticFormMargin = 7;
constexpr int32_t kVerticalBarWidth = 16;
constexpr int32_t kRowGap = 4;

}  // namespace

DiagnosticForm::DiagnosticForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                               int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox) {
  LoadDiagnosticInformation();
  LoadTabs();
  OwnChild(defaults_, "Load the defaults for the Vexa tool, to reset what is in the reports.", this,
           "LoadDefaults", 0, 0, "Defaults");
  OwnChild(allOn_, "Expand all of the groups in the report.", this, "AllOn", 0, 0, "All On");
  OwnChild(allOff_, "Collapse all of the groups in the report.", this, "AllOff", 0, 0, "All Off");
  OwnChild(body_, "", this, "DiagText", 0, 0, width, height);
  // The horizontal bar is one text line high, or as high as the vertical bar is wide (16) when
  // there is no font.
  const int32_t line = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : kVerticalBarWidth;
  OwnChild(vertical_, "", this, "VerticalScrollbar", 0, 0, kVerticalBarWidth, height, false);
  OwnChild(horizontal_, "", this, "HorizontalScrollbar", 0, 0, width, line, true);
  ScrollToStart();
  body_->SetScrollBars(vertical_.get(), horizontal_.get());

  std::vector<RowItem> tabRow;
  for (ReportTab& tab : tabs_) {
    tab.button =
        OwnChild(tabButtons_.emplace_back(), tab.Tooltip, this, "TabButton", 0, 0, tab.Name);
    tabRow.emplace_back(tab.button);
  }
  FormRows::Append(Content(), {rows_.Row({defaults_.get(), Toolkit().DefaultSpacer, allOn_.get(),
                                          Toolkit().DefaultSpacer, allOff_.get(), Toolkit().DefaultSpacer}),
                               Toolkit().TinySpacer, rows_.Row(tabRow)});
  Content()->AttachChildren();
  // These three join the form itself and not its content, whose bottom edge PlaceBody takes as the
  // start of the body.
  for (Control* child : {static_cast<Control*>(body_.get()), static_cast<Control*>(vertical_.get()),
                         static_cast<Control*>(horizontal_.get())})
    AddChild(child);
  Layout(kDiagnosticFormMargin, kDiagnosticFormMargin);
  SetResizable(true, true, true, true);

  const auto current =
      std::find_if(tabs_.begin(), tabs_.end(), [](const ReportTab& tab) { return tab.Default; });
  // A tab marked Default wins, else the first, else none; with none the body filters out no group.
  // Only the tab is set here, so the report has no lines until regions are loaded.
  ReportTab* chosen = current != tabs_.end() ? &*current : tabs_.empty() ? nullptr : &tabs_[0];
  if (chosen != nullptr) {
    chosen->button->SetFlag(true);
    body_->SetCurrentTab(chosen);
  }
}

DiagnosticForm::~DiagnosticForm() = default;

void DiagnosticForm::LoadTabs() { tabs_ = LoadReportTabs(BaseFolder() + kReportTabsFile); }

void DiagnosticForm::Layout(int32_t marginX, int32_t marginY) {
  Form::Layout(marginX, marginY);
  PlaceBody();
}

void DiagnosticForm::SetHeight(int32_t value) {
  Form::SetHeight(value);
  PlaceBody();
}

void DiagnosticForm::PlaceBody() {
  if (!body_) return;
  const int32_t body_top = Content()->Bottom() + kRowGap;
  const int32_t bar_height = horizontal_->GetHeight();
  // A form 400 wide with a side margin of 7 leaves 400 - 14 - 16 = 370 for the body, and the
  // vertical bar runs from 377 to 393, where the right margin starts. Both sizes stop at 0 when
  // the form is too small.
  const int32_t body_width = std::max(GetWidth() - 2 * marginX - kVerticalBarWidth, 0);
  const int32_t body_height = std::max(GetHeight() - marginY - bar_height - body_top, 0);
  body_->SetBounds(body_top, marginX, body_width, body_height);
  vertical_->SetBounds(body_top, marginX + body_width, kVerticalBarWidth, body_height);
  horizontal_->SetBounds(body_top + body_height, marginX, body_width, bar_height);
}

void DiagnosticForm::ScrollToStart() {
  vertical_->SetPosition(0.0f);
  horizontal_->SetPosition(0.0f);
}

void DiagnosticForm::ChooseTab(Control* button) {
  for (ReportTab& tab : tabs_) {
    if (tab.button == button) {
      tab.button->SetFlag(true);
      // The tab goes in before the rebuild, since BuildHeadings filters the groups by the current
      // tab.
      body_->SetCurrentTab(&tab);
      body_->LoadForRegions(body_->Regions(), kDefaultHeadingsFile);
    } else {
      tab.button->SetFlag(false);
    }
  }
  ScrollToStart();
}

void DiagnosticForm::OnChildActivated(Control* child) {
  if (child == defaults_.get()) {
    body_->LoadForRegions(body_->Regions(), kDefaultHeadingsFile);
  } else if (child == allOn_.get()) {
    body_->AllOn();
  } else if (child == allOff_.get()) {
    body_->AllOff();
  } else if (std::any_of(tabs_.begin(), tabs_.end(),
                         [child](const ReportTab& tab) { return tab.button == child; })) {
    ChooseTab(child);
  } else {
    Form::OnChildActivated(child);
  }
}

bool DiagnosticForm::SaveOrLoadState(bool, int32_t, TiXmlNode* parent) {
  if (parent == nullptr) return false;
  Log("DiagnosticForm Save Load");
  return true;
}

void DiagnosticForm::ShowForRegions(const std::vector<CrossedStructure>& regions) {
  body_->LoadForRegions(regions, kCustomHeadingsFile);
  BringToFront();
  ScrollToStart();
  Show();
  const WindowState& window = Toolkit().Window;
  // A form larger than the window is held at 0, so its top left corner stays in view; a height of
  // 600 in a window of 1080 gives a top of 480.
  SetTop(std::max(window.Height - GetHeight(), 0));
  SetLeft(std::max(window.Width - GetWidth(), 0));
}

void DiagnosticForm::SetScene(Scene* scene) { body_->SetScene(scene); }
