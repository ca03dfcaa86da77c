#include "gui/ProgressBarForm.h"

#include "gui/ProgressBarControl.h"
#include "gui/ToolkitContext.h"
#include "gui/StretchLayout.h"
#include "gui/VerticalLayout.h"

ProgressBarForm::ProgressBarForm(Control* parent, const std::string& name, int32_t top, int32_t left)
    : Form(parent, name, top, left, 300, 2 * (Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0) + 50, false) {
  SetText("Loading, Please Wait...");
  bar = std::make_unique<ProgressBarControl>(this, "Progress", 0, 0, 0, 0);
  AddChild(bar.get());
  barCell = std::make_unique<StretchLayout>(kStretchWidth | kStretchHeight, bar.get(), LayoutPlacement::KeepSize);
  Content()->AddStretched(barCell.get());
  Layout(10, 10);
}

ProgressBarForm::~ProgressBarForm() = default;

void ProgressBarForm::Start(int32_t total) {
  if (bar) bar->Restart(total);
  Show();
}

void ProgressBarForm::SetMessage(const std::string& message) {
  if (bar) bar->SetMessage(message);
}

void ProgressBarForm::OnUpdate() {
  if (!hidden) BringToFront();
}
