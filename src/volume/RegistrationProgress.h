// volume/RegistrationProgress.h
// The progress form of one registration run: a ProgressBarForm named "FileProgressBarForm" on the
// document root, centred a little left of the middle, showing the run's step. The run's worker
// never touches the control tree: making, updating, hiding and releasing the form are posted to
// the GL task queue, whose calls run in order on the GUI thread under the tree lock. Without a
// document root when the making runs (headless), there is no form and the rest does nothing.
// Owned by the run; any thread.
#pragma once

#include <memory>
#include <string>

class ProgressBarForm;

class RegistrationProgress {
 public:
  RegistrationProgress();   // posts the making and start of the form
  ~RegistrationProgress();  // posts its release
  RegistrationProgress(const RegistrationProgress&) = delete;
  RegistrationProgress& operator=(const RegistrationProgress&) = delete;

  void SetMessage(const std::string& message);
  void Hide();

 private:
  // Written and read only by the posted calls.
  std::shared_ptr<std::shared_ptr<ProgressBarForm>> form_;
};
