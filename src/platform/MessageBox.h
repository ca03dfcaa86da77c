// platform/MessageBox.h
// The modal OK box shown before the program's own GUI exists: the text goes to standard error and,
// when a display exists, into a system message box that waits for OK. Tests replace the box with
// SetMessageBoxBackend. Logs nothing: the caller logs. Main thread.
#pragma once

#include <functional>
#include <string>

namespace platform {

void ShowMessageBox(const std::string& text, const std::string& caption);

// Replaces the box (not the standard-error line); an empty function restores the system box.
using MessageBoxBackend = std::function<void(const std::string& text, const std::string& caption)>;
void SetMessageBoxBackend(MessageBoxBackend backend);

}  // namespace platform
