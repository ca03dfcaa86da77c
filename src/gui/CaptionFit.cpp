#include "gui/CaptionFit.h"

std::string FitCaption(const std::string& text, int32_t room,
                       const std::function<int32_t(const std::string&)>& width_of) {
  if (width_of(text) <= room) return text;
  static const std::string kEllipsis = "...";
  for (std::size_t keep = text.size(); keep-- > 0;) {
    const std::string shortened = text.substr(0, keep) + kEllipsis;
    if (width_of(shortened) <= room) return shortened;
  }
  return "";
}
