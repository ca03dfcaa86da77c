// gui/MessageBoxForm.h
// The program's own message box, drawn in the window like every form: an icon, the wrapped
// message and a row of buttons chosen from OK, Yes, No, Cancel, Accept and Decline. Show returns
// at once; the answer arrives later through the continuation, called with the pressed button's
// result when the user answers. While shown, the box takes every mouse event (it contains every
// point) and keeps itself in front, so nothing else can be used until it is answered.
//
//   TheMessageBox()->Show(kMessageBoxYes | kMessageBoxNo, "Close the case?", "Home",
//                         [this](MessageBoxResult answer) { if (answer == MessageBoxResult::Yes) GoHome(); });
//
// A second Show before the answer replaces message, buttons and continuation (the first caller
// then never hears back). A type naming none of the six buttons shows OK (and logs it), so that
// every box can be closed.
//
// One instance for the whole run, made by the document root (reached through TheMessageBox()).
// It owns its icon, label and buttons. GUI thread only: other threads hand their messages to the
// GUI thread first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gui/Form.h"

class AlignLayout;
class HorizontalLayout;
class Label;
class PictureButton;
class PictureControl;
class StretchLayout;

// Button bits of a message box type, in the order of the button row.
constexpr int32_t kMessageBoxOk = 1;
constexpr int32_t kMessageBoxYes = 2;
constexpr int32_t kMessageBoxNo = 4;
constexpr int32_t kMessageBoxCancel = 8;
constexpr int32_t kMessageBoxAccept = 16;
constexpr int32_t kMessageBoxDecline = 32;

// The answer: the pressed button.
enum class MessageBoxResult : int32_t { OK = 0, Yes = 1, No = 2, Cancel = 3, Accept = 4, Decline = 5 };

class MessageBoxForm : public Form {
 public:
  using Continuation = std::function<void(MessageBoxResult)>;

  // Hidden, no close box, Modal flag set. The icon (picture 179), the label and the six buttons
  // (4 x 3 line heights; pictures 177 affirmative, 178 negative) become its children in that order.
  MessageBoxForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width,
                 int32_t height);
  ~MessageBoxForm() override;

  // Logs "CAPTION = ", "MESSAGE = " and "MBTYPE = " lines, sets the caption, wraps the message to
  // half the window width, shows the buttons whose bits are set, lays the box out, centres it on
  // the window, shows it in front and keeps the continuation (empty: nobody is told).
  void Show(int32_t type, const std::string& message, const std::string& caption, Continuation continuation);
  // Rebuilds the layouts for the visible buttons and lays the form out.
  void BuildLayout();

  // ---- Control overrides, in slot order -------------------------------------------------------
  bool Contains(const MouseEventArgs& event) override;  // every point while shown
  // A button: hides the box, records the result, calls the continuation with it and logs
  // "EventOccured (LastReturn=<result>)".
  void OnChildActivated(Control* sender) override;
  void OnMouseMove(MouseEventArgs& event) override;  // the form's cursors, then to the front
  void OnLeftClick(MouseEventArgs& event) override;  // to the front
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;  // no state: true

  using Form::Show;  // plain showing, as every form

  MessageBoxResult Result() const { return result; }
  Label* MessageLabel() const { return label.get(); }
  PictureControl* Icon() const { return icon.get(); }
  // The button for one result (OK ... Decline).
  PictureButton* ButtonFor(MessageBoxResult answer) const { return buttons[static_cast<size_t>(answer)].get(); }

 private:
  std::unique_ptr<PictureControl> icon;
  std::unique_ptr<Label> label;
  std::array<std::unique_ptr<PictureButton>, 6> buttons;
  MessageBoxResult result = MessageBoxResult::OK;
  Continuation continuation;
  // The content's parts, made once and refilled by BuildLayout.
  std::unique_ptr<StretchLayout> labelCell;
  std::unique_ptr<HorizontalLayout> messageRow;
  std::unique_ptr<StretchLayout> messageCell;
  std::unique_ptr<HorizontalLayout> buttonRow;
  std::unique_ptr<AlignLayout> buttonCell;
};

// The program's message box; empty until the document root has made it.
MessageBoxForm*& TheMessageBox();
// Shows message and caption with an OK button on the program's message box, nobody told of the
// answer; only logs them while there is no message box yet.
void ShowMessageBox(const std::string& message, const std::string& caption);
