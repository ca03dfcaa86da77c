/*
 * Keeps a dialog's settings and last answer under one lock and runs the platform's chooser with
 * them. The async functions start a detached worker that enters Run, which builds the request,
 * waits for the answer, stores a chosen path and then calls back.
 */
#include "gui/FileDialogRequest.h"

#include <utility>

#include "gui/DialogUnavailable.h"
#include "gui/DetachedWorker.h"

namespace {
// The explicit length keeps the embedded zeros; without it the string would end at the first one.
const std::string kDefaultFilter("All Files (*.*)\0*.*\0\0", 21);
}  // namespace

std::vector<std::pair<std::string, std::string>> ParseDialogFilter(const std::string& filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t at = 0;
  while (at < filter.size() && filter[at] != '\0') {
    const std::size_t description_end = filter.find('\0', at);
    if (description_end == std::string::npos) break;
    std::size_t patterns_end = filter.find('\0', description_end + 1);
    // A last pattern without its closing zero runs to the end of the text.
    if (patterns_end == std::string::npos) patterns_end = filter.size();
    pairs.emplace_back(filter.substr(at, description_end - at),
                       filter.substr(description_end + 1, patterns_end - description_end - 1));
    // For the default filter the zeros found are at 15 and 19, so at becomes 20, where the list's
    // closing zero ends the loop after one pair.
    at = patterns_end + 1;
  }
  return pairs;
}

FileDialogRequest::FileDialogRequest(Callback callback)
    : filter_(kDefaultFilter), initial_directory_("/"), callback_(std::move(callback)) {}

FileDialogRequest::~FileDialogRequest() { lock_.Destroy(); }

void FileDialogRequest::SetTitle(const std::string& title) {
  ScopedLock guard(lock_);
  title_ = title;
}

void FileDialogRequest::SetFilter(const std::string& filter) {
  ScopedLock guard(lock_);
  filter_ = filter;
}

void FileDialogRequest::SetInitialDirectory(const std::string& folder) {
  ScopedLock guard(lock_);
  initial_directory_ = folder;
}

std::string FileDialogRequest::TakeResult() {
  ScopedLock guard(lock_);
  // Returns a copy and keeps the stored path, so calling again gives the same answer.
  return result_;
}

int FileDialogRequest::RunOpen() { return Run(platform::ChooserKind::kOpen); }
int FileDialogRequest::RunSave() { return Run(platform::ChooserKind::kSave); }

int FileDialogRequest::Run(platform::ChooserKind kind) {
  // Set before the lock is taken, so Busy is already true while this run waits for it.
  busy_ = true;
  {
    ScopedLock guard(lock_);
    platform::ChooserRequest request;
    request.kind = kind;
    request.title = title_;
    request.filters = ParseDialogFilter(filter_);
    // An earlier choice wins over the initial directory. A folder gets a closing slash if it lacks
    // one: "/home" becomes "/home/".
    if (!file_name_.empty()) request.initial_path = file_name_;
    else if (!initial_directory_.empty())
      request.initial_path = initial_directory_.back() == '/' ? initial_directory_ : initial_directory_ + "/";
    const platform::ChooserAnswer answer = platform::RunFileChooser(request);
    if (answer.outcome == platform::ChooserOutcome::kUnavailable) TellDialogUnavailable("file dialog", answer.problem);
    if (answer.outcome == platform::ChooserOutcome::kChosen) {
      file_name_ = answer.path.substr(0, kMaxPathLength);
      result_ = file_name_;
      chosen_ = true;
      // TakeResult takes lock_ again on the thread that already holds it, so lock_ has to allow
      // re-entry.
      if (callback_) callback_(TakeResult());
    }
  }
  busy_ = false;
  return 0;
}

void RunOpenDialogAsync(FileDialogRequest& request) {
  RunDetached("The file dialog", [&request] { request.RunOpen(); });
}

void RunSaveDialogAsync(FileDialogRequest& request) {
  RunDetached("The file dialog", [&request] { request.RunSave(); });
}
