#include "tools/TextPageCut.h"

#include <algorithm>

namespace {

std::size_t LineCount(const std::string& page) {
  const auto breaks = static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
  return breaks + (!page.empty() && page.back() != '\n' ? 1 : 0);
}

}  // namespace

CutPage CutPageToShownPart(const std::string& page) {
  CutPage result;
  result.lines = LineCount(page);
  // Just past the last line shown, or the page's end.
  std::size_t end = 0;
  for (std::size_t line = 0; line < kMaxShownPageLines && end < page.size(); ++line) {
    const std::size_t feed = page.find('\n', end);
    end = feed == std::string::npos ? page.size() : feed + 1;
  }
  end = std::min(end, kMaxShownPageBytes);
  result.cut = end < page.size();
  if (!result.cut) {
    result.text = page;
    return result;
  }
  result.text = page.substr(0, end);
  if (result.text.back() != '\n') result.text += '\n';
  result.text += kPageCutNotice;
  return result;
}
