/*
 * Puts the agreement text, its scroll bar and two buttons into one form and passes the user's
 * choice to a stored continuation. ShowAgreement stores the continuation before it shows the form,
 * so a press finds it in place. A press arrives through OnChildActivated, which maps the button to
 * a result for Answer; other children, such as the scroll bar reporting a wheel move, match
 * neither button and change nothing.
 */
#include "viewer/shell/EULAForm.h"

#include "gui/FormChild.h"
#include "gui/PictureButton.h"
#include "gui/ToolkitContext.h"
#include "gui/Slider.h"
#include "gui/Spacer.h"
#include "viewer/shell/EULAControl.h"

namespace {
constexpr int kAcceptPicture = 177;
constexpr int kDeclinePicture = 178;
constexpr int32_t kScrollBarWidth = 16;
constexpr int32_t kMargin = 7;
}  // namespace

EULAForm::EULAForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height)
    : Form(parent, name, top, left, width, height, false) {
  // Without a default font this is 0 and both buttons get no size; a line height of 16 makes them
  // 64 x 48.
  const int32_t line = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0;
  OwnChild(textArea, "", this, "EULAText", 0, 0, GetWidth(), GetHeight());
  OwnChild(acceptButton, "", this, "Accept", 0, 0, 4 * line, 3 * line, kAcceptPicture,
           kAcceptPicture, "Accept");
  OwnChild(declineButton, "", this, "Decline", 0, 0, 4 * line, 3 * line, kDeclinePicture,
           kDeclinePicture, "Decline");
  OwnChild(scrollBar, "", this, "Scrollbar", 0, 0, kScrollBarWidth, GetHeight(), false);
  scrollBar->SetPosition(0.0f);
  textArea->SetScrollBar(scrollBar.get());
  for (Control* child : {static_cast<Control*>(textArea.get()), static_cast<Control*>(scrollBar.get()),
                         static_cast<Control*>(acceptButton.get()), static_cast<Control*>(declineButton.get())})
    AddChild(child);
  SetText("End User License Agreement");
  SetMovable(false, false);
  SetResizable(false, false, false, false);
  // Comes after the children are made, because Layout reads the sizes of the scroll bar and the
  // buttons.
  Layout(kMargin, kMargin);
}

// Defined here, where the owned classes are complete; the header only declares them, and
// unique_ptr needs the full type to delete.
EULAForm::~EULAForm() = default;

void EULAForm::ShowAgreement(MessageBoxForm::Continuation answer, const std::string& agreement) {
  continuation = std::move(answer);
  Control::Show();
  textArea->SetText(agreement);
}

bool EULAForm::Contains(const MouseEventArgs& event) { return !IsHidden(); }

void EULAForm::OnChildActivated(Control* child) {
  if (child == nullptr) return;
  if (child == acceptButton.get()) Answer(MessageBoxResult::Accept);
  if (child == declineButton.get()) Answer(MessageBoxResult::Decline);
}

void EULAForm::Answer(MessageBoxResult result) {
  if (!continuation) return;
  // Hidden before the call, so that a ShowAgreement made by the continuation is not undone on
  // return.
  Control::Hide();
  // The continuation may end the run or build the whole scene; it runs on a copy so that a new
  // ShowAgreement from inside it keeps its own continuation.
  const MessageBoxForm::Continuation answer = continuation;
  answer(result);
}

void EULAForm::Layout(int32_t marginX, int32_t marginY) {
  Form::Layout(marginX, marginY);
  const int32_t spacing = Toolkit().DefaultSpacer->GetHeight();
  const int32_t content_top = marginY + kTitleBarHeight;
  const int32_t content_width = GetWidth() - 2 * marginX;
  const int32_t content_height = GetHeight() - 2 * marginY - kTitleBarHeight;
  const int32_t bar_width = scrollBar->GetWidth();
  // Leaves room for the spacer and the button row, so that the buttons end at the form's lower
  // margin.
  const int32_t text_height = content_height - acceptButton->GetHeight() - spacing;
  textArea->SetBounds(content_top, marginX, content_width - bar_width, text_height);
  // Follows SetBounds, since the text area lays out its lines in its current width and height.
  textArea->Layout(kMargin, kMargin);
  scrollBar->SetBounds(content_top, marginX + content_width - bar_width, bar_width, text_height);
  const int32_t buttons_top = textArea->Bottom() + spacing;
  declineButton->SetTop(buttons_top);
  // The row is placed from the right: with form width 600, margins 7 and buttons 64 wide, Decline
  // starts at 529, and a spacer 8 wide puts Accept at 457.
  declineButton->SetLeft(marginX + content_width - declineButton->GetWidth());
  acceptButton->SetTop(buttons_top);
  acceptButton->SetLeft(declineButton->GetLeft() - Toolkit().DefaultSpacer->GetWidth() - acceptButton->GetWidth());
}

bool EULAForm::SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) { return true; }
