// viewer/shell/StartupMessage.h
// A message box of start-up, before the program's own GUI exists: logged as "<caption>: <text>",
// written to standard error and shown in the system's box when a display exists. Main thread.
#pragma once

#include <string>

void ShowStartupMessage(const std::string& text, const std::string& caption);
