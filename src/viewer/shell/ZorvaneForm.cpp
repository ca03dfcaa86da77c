#include "viewer/shell/ZorvaneForm.h"

#include <algorithm>

#include "dicom/StoreSCP.h"
#include "gui/Button.h"
#include "gui/FormChild.h"
#include "gui/FormRows.h"
#include "gui/HeldKeys.h"
#include "gui/Label.h"
#include "gui/Spacer.h"
#include "gui/VerticalLayout.h"
#include "gui/ToolkitContext.h"
#include "network/NetworkPanelText.h"
#include "viewer/shell/GLDocument.h"
#include "viewer/shell/MainDocument.h"

namespace {
constexpr int32_t kMargin = 7;
// Wider than any detail line: the detail text breaks only at its own line breaks.
constexpr int32_t kUnwrappedWidth = 1 << 14;
// A form's layout keeps it this much narrower than the window.
constexpr int32_t kFormWindowInset = 24;

// Re-wraps only when the text changed: the panel refreshes every frame.
void ShowText(Label& label, const std::string& text) {
  if (label.Text() != text) label.SetText(text);
}

// The detail text as lines, the label as wide as the widest of them (rounded up as a label of one
// line sizes itself, which leaves it room to stay whole) but no wider than `widest`: longer lines
// wrap there.
void ShowLines(Label& label, const std::string& text, int32_t widest) {
  if (label.Text() == text && label.GetWidth() <= widest) return;
  label.SetWidth(kUnwrappedWidth);
  label.SetWidth(std::min(label.SetText(text) / 4 * 4 + 4, widest));
  label.SetText(text);
}

void SetShown(Control& control, bool shown) {
  if (shown)
    control.Show();
  else
    control.Hide();
}
}  // namespace

ZorvaneForm::ZorvaneForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                         int32_t width, int32_t height, bool hasCloseBox)
    : Form(parent, name, top, left, width, height, hasCloseBox),
      resetOptions([] { return ServerInterfaceOptions{}; }) {
  SetText("Network");
  OwnChild(ZVStatus, "", this, "ZVStatus", 0, 0, 0, "Status: NOT CONNECTED", kLabelLeft);
  OwnChild(RunnerStatus, "", this, "RunnerStatus", 0, 0, 0, "", kLabelLeft);
  OwnChild(CaptureStatus, "", this, "CaptureStatus", 0, 0, 0, "", kLabelLeft);
  OwnChild(ButtonReset, "", this, "ButtonReset", 0, 0, "Reset");
  ButtonReset->Hide();
  AddChild(ButtonReset.get());
  VerticalLayout* column = Content();
  FormRows::Append(column, {ZVStatus.get(), Toolkit().DefaultSpacer, RunnerStatus.get()});
  column->AttachChildren();
  Layout(kMargin, kMargin);
}

ZorvaneForm::~ZorvaneForm() = default;

void ZorvaneForm::OnChildActivated(Control* child) {
  if (child == ButtonReset.get()) Reset();
}

void ZorvaneForm::Reset() { ResetServerLink(TheServerInterface(), resetOptions()); }

void ZorvaneForm::OnUpdate() {
  const ServerInterface* server = TheServerInterface();
  if (server != nullptr) {
    if (detailMode) {
      const GLDocument* document = MainDocument();
      const int32_t dicom_port =
          document != nullptr && document->Receiver() != nullptr ? document->Receiver()->BoundPort() : -1;
      ShowLines(*ZVStatus, NetworkDetailText(*server, atlasFolder, dicom_port),
                std::max(1, Toolkit().Window.Width - kFormWindowInset - 2 * kMargin));
    } else {
      ShowText(*ZVStatus, LinkStateText(server));
      ShowText(*RunnerStatus, UpdaterStateText(server->UpdateRunner(), RunnerStatus->Text()));
    }
  }
  FitToContent();
}

void ZorvaneForm::FitToContent() {
  Layout(kMargin, kMargin);
  SetWidth(Content()->GetWidth() + 2 * kMargin);
  SetHeight(Content()->GetHeight() + 2 * kMargin + kTitleBarHeight);
  Layout(kMargin, kMargin);
  // Inside the window, as tooltips are: moved left from its own place as far as its width needs,
  // never past the window's left edge, and back to that place once it is narrow again. A left
  // other than the one set here last was set by someone else (the user's drag): the new place.
  if (GetLeft() != fittedLeft) ownLeft = GetLeft();
  fittedLeft = std::max(0, std::min(ownLeft, Toolkit().Window.Width - GetWidth()));
  SetLeft(fittedLeft);
  ButtonReset->SetTop(kMargin);
  ButtonReset->SetLeft(GetWidth() - kMargin - ButtonReset->GetWidth());
}

void ZorvaneForm::OnLeftClick(MouseEventArgs& event) {
  if (ShiftHeld()) {
    detailMode = !detailMode;
    SetShown(*RunnerStatus, detailMode);
    SetShown(*CaptureStatus, detailMode);
    SetShown(*ButtonReset, detailMode);
    // The state line sizes itself again; the detail text sets its width when it is shown.
    ZVStatus->SetWidth(0);
    ZVStatus->SetText("");
  }
  Form::OnLeftClick(event);
}
