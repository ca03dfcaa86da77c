#include "gui/CaptionFit.h"

#include "gui/Font.h"

std::string FitCaption(const std::string& text, int32_t room, const Font& font) {
  if (font.FittingLength(text, room) == text.size()) return text;
  static const std::string kEllipsis = "...";
  // The dots hold no tab: they add their own width wherever they stand.
  const int32_t dots = font.TextWidth(kEllipsis);
  if (dots > room) return "";
  return text.substr(0, font.FittingLength(text, room - dots)) + kEllipsis;
}
