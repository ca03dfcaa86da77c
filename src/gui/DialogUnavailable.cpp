/*
 * Turns a failed chooser into one log line and one message box. Both texts are finished on the
 * calling thread, and the closure posted to the shared GL task queue holds its own copies, so the
 * caller may return before the box is shown.
 */
#include "gui/DialogUnavailable.h"

#include <cctype>

#include "core/Log.h"
#include "gui/GLTaskQueue.h"
#include "gui/MessageBoxForm.h"

namespace {
std::string Capitalised(std::string text) {
  // toupper is defined only for unsigned char values and EOF, hence the inner cast for bytes above
  // 127.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// Each word capitalised: "file dialog" -> "File Dialog".
std::string Caption(const std::string& dialog) {
  std::string caption = dialog;
  for (std::size_t i = 0; i < caption.size(); ++i)
    if (i == 0 || caption[i - 1] == ' ')
      caption[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i])));
  return caption;
}
}  // namespace

void TellDialogUnavailable(const std::string& dialog, const std::string& given_problem) {
  const std::string problem = given_problem.empty() ? "the file chooser could not be started" : given_problem;
  Log(Capitalised(dialog) + " not shown: " + problem);
  const std::string message = "The " + dialog + " could not be opened: " + problem + ".";
  GLTaskQueue::Shared().Post([message, caption = Caption(dialog)] { ShowMessageBox(message, caption); });
}
