// core/ShellOpenLink.h
// Opens a web link in the user's browser (platform/WebLink.h: http and https links only, started
// without a shell). A refused or failed link is logged with the link. Any thread.
#pragma once

#include <string>

// True when the browser was started.
[[nodiscard]] bool ShellOpenLink(const std::string& link);
