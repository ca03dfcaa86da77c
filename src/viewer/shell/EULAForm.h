// viewer/shell/EULAForm.h
// The end-user agreement form: the agreement text in a scrollable text area with a vertical
// scroll bar, and the picture buttons Accept and Decline. It does not block: ShowAgreement shows
// it and returns, and the answer reaches the continuation from a button press in the main loop.
// Accept hides the form and calls the continuation with 4 (Accept), Decline with 5 (Decline);
// without a continuation a press does nothing. While shown it contains every point of the window,
// so nothing behind it can be pressed. It can be neither moved nor resized and has no XML state.
//
// Geometry (form space): the text area fills the content but for the scroll bar at its right and
// a row of buttons below, right-aligned, DefaultSpacer apart; the buttons' top is the text area's
// bottom + DefaultSpacer's height.
//
// Made once by the document's agreement step (DocumentForms::eula) and kept for the run; it owns
// its text area, scroll bar and buttons. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Form.h"
#include "gui/MessageBoxForm.h"

class EULAControl;
class PictureButton;
class Slider;

class EULAForm : public Form {
 public:
  // No close box; the buttons are 4 x 3 default line heights.
  EULAForm(Control* parent, const std::string& name, int32_t top, int32_t left, int32_t width, int32_t height);
  ~EULAForm() override;

  // Keeps the continuation, clears the hidden flag (not moved to the front) and shows the text.
  void ShowAgreement(MessageBoxForm::Continuation continuation, const std::string& agreement);

  // ---- Control overrides, in slot order ---------------------------------------------------------
  bool Contains(const MouseEventArgs& event) override;  // every point while shown
  void OnChildActivated(Control* child) override;       // Accept and Decline
  void Layout(int32_t marginX, int32_t marginY) override;
  [[nodiscard]] bool SaveOrLoadState(bool save, int32_t unused, TiXmlNode* parent) override;  // none: true

  EULAControl* TextArea() const { return textArea.get(); }
  Slider* ScrollBar() const { return scrollBar.get(); }
  PictureButton* AcceptButton() const { return acceptButton.get(); }
  PictureButton* DeclineButton() const { return declineButton.get(); }

 private:
  // Answers the continuation when there is one; the form hides first.
  void Answer(MessageBoxResult result);

  std::unique_ptr<EULAControl> textArea;
  std::unique_ptr<Slider> scrollBar;
  std::unique_ptr<PictureButton> acceptButton;
  std::unique_ptr<PictureButton> declineButton;
  MessageBoxForm::Continuation continuation;
};
