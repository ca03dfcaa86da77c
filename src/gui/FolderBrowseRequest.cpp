#include "gui/FolderBrowseRequest.h"

#include <utility>

#include "core/Log.h"
#include "platform/FileChooser.h"

FolderBrowseRequest::FolderBrowseRequest(Callback callback) : callback_(std::move(callback)) {}

int FolderBrowseRequest::Run() {
  busy_ = true;
  platform::ChooserRequest request;
  request.kind = platform::ChooserKind::kFolder;
  const platform::ChooserAnswer answer = platform::RunFileChooser(request);
  if (answer.outcome == platform::ChooserOutcome::kUnavailable)
    Log("Folder dialog not shown: the file chooser (zenity) could not be started");
  if (answer.outcome == platform::ChooserOutcome::kChosen) {
    result_ = answer.path;
    chosen_ = true;
    if (callback_) callback_(result_);
  }
  busy_ = false;
  return 0;
}
