/*
 * Turns the platform's three results into a yes or no and logs the two failures with the link.
 */
#include "core/ShellOpenLink.h"

#include "core/Log.h"
#include "platform/WebLink.h"

bool ShellOpenLink(const std::string& link) {
  switch (platform::OpenWebLink(link)) {
    case platform::WebLinkResult::kStarted:
      return true;
    case platform::WebLinkResult::kRefused:
      Log("Refused to open a link that is not a web link: " + link);
      return false;
    case platform::WebLinkResult::kNotStarted:
      Log("Unable to start xdg-open for the link: " + link);
      return false;
  }
  // Covers a value outside the enumerators.
  return false;
}
