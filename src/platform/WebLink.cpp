/*
 * Tests a link's scheme and bytes first and starts a detached child only for one that passes, so a
 * refused link does not reach xdg-open.
 */
#include "platform/WebLink.h"

#include <cctype>

#include "platform/ChildProcess.h"

namespace platform {
namespace {
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}
}  // namespace

bool IsOpenableWebLink(const std::string& link) {
  std::size_t rest = 0;
  if (StartsWithNoCase(link, "http://")) rest = 7;
  else if (StartsWithNoCase(link, "https://")) rest = 8;
  else return false;
  if (link.size() == rest) return false;  // a scheme without a host
  for (const char c : link) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, do not compare as negative and
    // get refused.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  return true;
}

WebLinkResult OpenWebLink(const std::string& link) {
  if (!IsOpenableWebLink(link)) return WebLinkResult::kRefused;
  return StartDetachedChild({"xdg-open", link}) ? WebLinkResult::kStarted : WebLinkResult::kNotStarted;
}

}  // namespace platform
