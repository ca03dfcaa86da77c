#include "viewer/shell/StartupMessage.h"

#include "platform/MessageBox.h"
#include "viewer/core/Log.h"

void ShowStartupMessage(const std::string& text, const std::string& caption) {
  Log(caption + ": " + text);
  platform::ShowMessageBox(text, caption);
}
