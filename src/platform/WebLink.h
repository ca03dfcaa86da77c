// platform/WebLink.h
// Opens a web link in the user's browser: only "http://" and "https://" links (the scheme in any
// case) without blanks or control characters, started as `xdg-open <link>` without a shell.
// Anything else is refused. Logs nothing: the caller reports. Any thread.
#pragma once

#include <string>

namespace platform {

enum class WebLinkResult { kStarted, kRefused, kNotStarted };

bool IsOpenableWebLink(const std::string& link);
WebLinkResult OpenWebLink(const std::string& link);

}  // namespace platform
