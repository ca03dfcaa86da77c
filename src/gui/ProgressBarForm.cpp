/*
 * Wraps a progress bar in a titled form and passes totals and messages on to it. The form's own
 * part is the layout and staying in front while visible.
 */
#include "gui/ProgressBarForm.h"

#include "gui/FormChild.h"
#include "gui/ProgressBarControl.h"
#include "gui/ToolkitContext.h"
#include "gui/StretchLayout.h"
#include "gui/VerticalLayout.h"

ProgressBarForm::ProgressBarForm(Control* parent, const std::string& name, int32_t top, int32_t left)
    : Form(parent, name, top, left, 300, 2 * (Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0) + 50, false) {
  SetText("Loading, Please Wait...");
  // Created with no size; the stretching row below gives the bar its bounds when the form is laid
  // out.
  OwnChild(bar, "", this, "Progress", 0, 0, 0, 0);
  AddChild(bar.get());
  FormRows::Append(Content(), {rows.Stretch(kStretchWidth | kStretchHeight, bar.get(),
                                            LayoutPlacement::KeepSize)});
  Layout(10, 10);
}

ProgressBarForm::~ProgressBarForm() = default;

void ProgressBarForm::Start(int32_t total) {
  // The bar is reset before the form is shown, so an earlier run's counters are not seen.
  if (bar) bar->Restart(total);
  Show();
}

void ProgressBarForm::SetMessage(const std::string& message) {
  if (bar) bar->SetMessage(message);
}

void ProgressBarForm::OnUpdate() {
  if (!hidden) BringToFront();
}
