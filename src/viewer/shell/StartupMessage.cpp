/*
 * Writes the message to the log before the call that shows the box.
 */
#include "viewer/shell/StartupMessage.h"

#include "core/Log.h"
#include "platform/MessageBox.h"

void ShowStartupMessage(const std::string& text, const std::string& caption) {
  Log(caption + ": " + text);
  platform::ShowMessageBox(text, caption);
}
