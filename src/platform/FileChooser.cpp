/*
 * Turns a request into a zenity command line, runs it, and makes an answer from the exit status
 * and output, unless a replacement function is set. RunFileChooser copies that function under the
 * mutex and calls the copy after releasing it, so an open dialog blocks neither other choosers nor
 * SetFileChooserBackend.
 */
#include "platform/FileChooser.h"

#include <cerrno>
#include <mutex>

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"

namespace platform {
namespace {
std::mutex g_backend_mutex;
// A local static is built on first use, so it is ready even for callers that run during static
// initialisation.
FileChooserBackend& Backend() {
  static FileChooserBackend backend;
  return backend;
}

// "*.png;*.jpg" -> "*.png *.jpg"; "*.*" (every file on Windows) -> "*".
std::string ZenityPatterns(const std::string& patterns) {
  // Empty pieces vanish: "*.png;; *.jpg" gives "*.png *.jpg".
  std::string out;
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    if (!out.empty()) out += ' ';
    out += current == "*.*" ? "*" : current;
    current.clear();
  };
  for (const char c : patterns) {
    if (c == ';' || c == ' ') flush();
    else current += c;
  }
  flush();
  return out;
}

ChooserAnswer RunZenity(const ChooserRequest& request) {
  const ChildResult child = RunChild(ZenityArguments(request));
  ChooserAnswer answer;
  if (!child.started) {
    answer.outcome = ChooserOutcome::kUnavailable;
    // A failed start without an error code is also reported as not installed.
    answer.problem = child.start_error == ENOENT || child.start_error == 0
                         ? "zenity is not installed"
                         : "zenity could not be started: " + SystemErrorText(child.start_error);
    return answer;
  }
  if (child.exit_status != 0 && child.exit_status != 1) {
    answer.outcome = ChooserOutcome::kUnavailable;
    answer.problem = "zenity ended with status " + std::to_string(child.exit_status);
    return answer;
  }
  std::string path = child.output;
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  // Status 1, or success with no path, leaves the answer at its default, cancelled.
  if (child.exit_status == 0 && !path.empty()) {
    answer.outcome = ChooserOutcome::kChosen;
    answer.path = path;
  }
  return answer;
}
}  // namespace

std::vector<std::string> ZenityArguments(const ChooserRequest& request) {
  std::vector<std::string> arguments = {"zenity", "--file-selection"};
  if (request.kind == ChooserKind::kSave) {
    arguments.push_back("--save");
    arguments.push_back("--confirm-overwrite");
  }
  if (request.kind == ChooserKind::kFolder) arguments.push_back("--directory");
  if (!request.title.empty()) arguments.push_back("--title=" + request.title);
  if (!request.initial_path.empty()) arguments.push_back("--filename=" + request.initial_path);
  for (const auto& [description, patterns] : request.filters) {
    const std::string zenity_patterns = ZenityPatterns(patterns);
    // Gives for example "--file-filter=Images | *.png *.jpg"; a filter without patterns is left
    // out.
    if (!zenity_patterns.empty()) arguments.push_back("--file-filter=" + description + " | " + zenity_patterns);
  }
  return arguments;
}

ChooserAnswer RunFileChooser(const ChooserRequest& request) {
  FileChooserBackend backend;
  {
    std::lock_guard<std::mutex> guard(g_backend_mutex);
    backend = Backend();
  }
  // An empty function tests false and means zenity.
  return backend ? backend(request) : RunZenity(request);
}

// Choosers already running keep the copy they took; the change applies to later calls.
void SetFileChooserBackend(FileChooserBackend backend) {
  std::lock_guard<std::mutex> guard(g_backend_mutex);
  Backend() = std::move(backend);
}

}  // namespace platform
