// gui/ProgressBarForm.h
// A small form titled "Loading, Please Wait..." holding one ProgressBarControl (named "Progress")
// with a line of text under it. Start shows it in front; while visible it comes to the front
// every frame, so no other form covers it; hiding it is the owner's business (Hide).
//
//   form->Start(0);                       // GUI thread
//   form->SetMessage("Loading Fixed");    // any thread, while the work goes on
//   ...
//   form->Hide();                         // GUI thread, when done
//
// The document root keeps one; each image-registration run makes its own. Owns its bar. GUI
// thread, except SetMessage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/Form.h"
#include "gui/FormRows.h"

class ProgressBarControl;

class ProgressBarForm : public Form {
 public:
  // 300 wide, 2 line heights + 50 high, no close box, hidden; the bar fills the content.
  ProgressBarForm(Control* parent, const std::string& name, int32_t top, int32_t left);
  ~ProgressBarForm() override;

  // Restarts the bar with the total (the stripe keeps its phase) and shows the form in front.
  void Start(int32_t total);
  // The bar's message (see ProgressBarControl::SetMessage). Any thread.
  void SetMessage(const std::string& message);

  void OnUpdate() override;  // to the front, every frame while visible

  ProgressBarControl* Bar() const { return bar.get(); }

 private:
  std::unique_ptr<ProgressBarControl> bar;
  FormRows rows;
};
