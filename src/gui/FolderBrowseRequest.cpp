/*
 * Runs the platform's folder chooser on the calling thread; a chosen path is stored, flagged and
 * handed to the callback, while other outcomes leave the earlier result in place.
 */
#include "gui/FolderBrowseRequest.h"

#include <utility>

#include "gui/DialogUnavailable.h"
#include "platform/FileChooser.h"

FolderBrowseRequest::FolderBrowseRequest(Callback callback) : callback_(std::move(callback)) {}

int FolderBrowseRequest::Run() {
  busy_ = true;
  platform::ChooserRequest request;
  request.kind = platform::ChooserKind::kFolder;
  const platform::ChooserAnswer answer = platform::RunFileChooser(request);
  if (answer.outcome == platform::ChooserOutcome::kUnavailable) TellDialogUnavailable("folder dialog", answer.problem);
  if (answer.outcome == platform::ChooserOutcome::kChosen) {
    result_ = answer.path;
    chosen_ = true;
    if (callback_) callback_(result_);
  }
  // Cleared after the callback, so Busy covers its work too.
  busy_ = false;
  return 0;
}
