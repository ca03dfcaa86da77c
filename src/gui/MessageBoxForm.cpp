/*
 * Asks the user a question and delivers the answer through a stored callback instead of a return
 * value. The controls and layout cells are made once; each Show picks the buttons, refills the
 * cells and centres the result. A pressed button comes back through OnChildActivated, which hides
 * the box before it passes the answer on. One index links the button table, the type bits, the
 * result values and the button array, so their orders must change together.
 */
#include "gui/MessageBoxForm.h"

#include "core/Log.h"
#include "core/StringHelpers.h"
#include "gui/AlignLayout.h"
#include "gui/FormChild.h"
#include "gui/HorizontalLayout.h"
#include "gui/Label.h"
#include "gui/PictureButton.h"
#include "gui/PictureControl.h"
#include "gui/ToolkitContext.h"
#include "gui/Spacer.h"
#include "gui/StretchLayout.h"
#include "gui/VerticalLayout.h"

namespace {

constexpr int kIconPicture = 179;
constexpr int kAffirmativePicture = 177;
constexpr int kNegativePicture = 178;
// The sum of the six button bits, 1 + 2 + 4 + 8 + 16 + 32. A further button would need its bit
// added here, or a type naming only that button would fall back to OK.
constexpr int32_t kAllButtons = 63;

struct ButtonRow {
  const char* caption;
  const char* name;
  int picture;
};

// In the order of the button row, of the type bits and of the results.
constexpr ButtonRow kButtonRows[6] = {
    {"OK", "Button_OK", kAffirmativePicture},          {"Yes", "Button_YES", kAffirmativePicture},
    {"No", "Button_NO", kNegativePicture},             {"Cancel", "Button_CANCEL", kNegativePicture},
    {"Accept", "Button_ACCEPT", kAffirmativePicture},  {"Decline", "Button_DECLINE", kNegativePicture},
};

}  // namespace

MessageBoxForm::MessageBoxForm(Control* parent, const std::string& name, int32_t top, int32_t left,
                               int32_t width, int32_t height)
    : Form(parent, name, top, left, width, height, false) {
  // Button sizes derive from this, so without a default font they are created with size 0.
  const int32_t lineHeight = Toolkit().DefaultFont ? Toolkit().DefaultFont->LineHeight() : 0;
  OwnChild(icon, "", this, "MessageIcon", 0, 0, 32, 32);
  (void)icon->Picture().LoadResource(kIconPicture);  // the program's own picture; false also without a GL context
  OwnChild(label, "", this, "MessageLabel", 0, 0, GetWidth() - 2 * marginX, "", kLabelLeft);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const ButtonRow& row = kButtonRows[i];
    OwnChild(buttons[i], "", this, row.name, 0, 0, 4 * lineHeight, 3 * lineHeight, row.picture,
             row.picture, row.caption);
    // Only OK starts out visible; Show sets the visibility of all six again.
    if (i != 0) buttons[i]->Hide();
  }
  AddChild(icon.get());
  AddChild(label.get());
  for (auto& button : buttons) AddChild(button.get());
  modal = true;

  // The cells are given plain pointers to controls this form owns. They are declared after those
  // controls in the class, so they are destroyed before them.
  labelCell = std::make_unique<StretchLayout>(kStretchWidth | kStretchHeight, label.get(), LayoutPlacement::KeepSize);
  messageRow = std::make_unique<HorizontalLayout>();
  messageCell = std::make_unique<StretchLayout>(kStretchWidth | kStretchHeight, messageRow.get());
  buttonRow = std::make_unique<HorizontalLayout>();
  buttonCell = std::make_unique<AlignLayout>(kAlignCenterX, buttonRow.get());
}

// Defined here because the header only forward-declares the control and layout types, and the
// unique_ptr members need the complete types to delete them.
MessageBoxForm::~MessageBoxForm() = default;

void MessageBoxForm::Show(int32_t type, const std::string& message, const std::string& caption,
                          Continuation answer) {
  Log("CAPTION = " + caption);
  Log("MESSAGE = " + message);
  Log("MBTYPE = " + IntToString(type));
  const WindowState& window = Toolkit().Window;
  SetWidth(window.Width / 4);
  SetHeight(100);
  SetText(caption);
  // The label becomes as wide as the longest line after wrapping at half the window, so a short
  // message gets a narrow label. In a window 1920 wide, lines wrap at 960.
  if (Toolkit().DefaultFont) label->SetWidth(Toolkit().DefaultFont->MaxLineWidth(Toolkit().DefaultFont->WrapText(message, window.Width / 2)));
  label->SetText(message);

  int32_t shown = type;
  // Bits outside the six do not count: type 64 gives 0 here and so shows OK.
  if ((type & kAllButtons) == 0) {
    // A box without a button could never be closed.
    LOG_FAILURE("MessageBoxForm::Show", "type " + IntToString(type) + " names no button; OK is shown");
    shown = kMessageBoxOk;
  }
  for (size_t i = 0; i < buttons.size(); ++i) {
    // Bit i belongs to button i. Type 6 is 2 + 4, so buttons 1 and 2, Yes and No, are shown.
    if (shown & (1 << i)) {
      buttons[i]->Show();
    } else {
      buttons[i]->Hide();
    }
  }
  // Has to follow the loop above, since hidden buttons are left out of the row, and precede the
  // centring, which reads the size of the finished box.
  BuildLayout();
  BringToFront();
  SetTop((window.Height - GetHeight()) / 2);
  SetLeft((window.Width - GetWidth()) / 2);
  hidden = false;
  continuation = std::move(answer);
}

void MessageBoxForm::BuildLayout() {
  VerticalLayout* column = Content();
  column->RemoveAll();
  // Starts again from the margins alone, so the height of an earlier message is not carried over.
  SetHeight(2 * marginY);

  // The rows are reused by each Show; without emptying them, the parts of the previous box would
  // remain beside the new ones.
  messageRow->RemoveAll();
  messageRow->Add(icon.get());
  messageRow->Add(Toolkit().QuadSpacer);
  messageRow->AddStretched(labelCell.get());

  column->AddStretched(messageCell.get());
  column->Add(Toolkit().DefaultSpacer);
  column->AddStretched(buttonCell.get());

  buttonRow->RemoveAll();
  // One spacer leads and one follows each visible button, so Yes and No give spacer, Yes, spacer,
  // No, spacer.
  buttonRow->Add(Toolkit().DefaultSpacer);
  for (auto& button : buttons) {
    if (button->IsHidden()) continue;
    buttonRow->Add(button.get());
    buttonRow->Add(Toolkit().DefaultSpacer);
  }
  Layout(10, 10);
}

bool MessageBoxForm::Contains(const MouseEventArgs&) { return !hidden; }

void MessageBoxForm::OnChildActivated(Control* sender) {
  // Hidden before the continuation runs, so that a new question shown from inside it stays
  // visible.
  Hide();
  for (size_t i = 0; i < buttons.size(); ++i) {
    // A sender that is none of the buttons leaves the result as it was.
    if (buttons[i].get() == sender) result = static_cast<MessageBoxResult>(i);
  }
  // A copy: the continuation may show the next question, which replaces the stored one.
  const Continuation answer = continuation;
  if (answer) answer(result);
  Log("EventOccured (LastReturn=" + IntToString(static_cast<int32_t>(result)) + ")");
}

void MessageBoxForm::OnMouseMove(MouseEventArgs& event) {
  Form::OnMouseMove(event);
  BringToFront();
  event.handled = true;
}

void MessageBoxForm::OnLeftClick(MouseEventArgs& event) {
  BringToFront();
  event.handled = true;
}

bool MessageBoxForm::SaveOrLoadState(bool, int32_t, TiXmlNode*) { return true; }

// Returns a reference to the pointer itself, so whoever creates the box can store it here. It is
// null until then, and callers have to test it.
MessageBoxForm*& TheMessageBox() {
  static MessageBoxForm* box = nullptr;
  return box;
}

void ShowMessageBox(const std::string& message, const std::string& caption) {
  if (TheMessageBox() == nullptr) {
    // The caption and message go into the log line, so the text is not lost when there is no box
    // to show it.
    LOG_FAILURE("ShowMessageBox", "no message box yet: " + caption + ": " + message);
    return;
  }
  TheMessageBox()->Show(kMessageBoxOk, message, caption, nullptr);
}
