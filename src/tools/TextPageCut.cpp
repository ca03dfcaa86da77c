#include "tools/TextPageCut.h"

#include "tools/TextPageMarkup.h"

CutPage CutPageToShownPart(const std::string& text) {
  CutPage result;
  char last = '\n';  // of the text after the replacements; a line feed while there is none
  for (std::size_t at = 0; at < text.size();) {
    const NormalizedChar next = NormalizedCharAt(text, at);
    // The shown part ends with the line feed of its last line or at the byte bound; the rest is
    // only counted.
    if (result.lines >= kMaxShownPageLines || result.text.size() >= kMaxShownPageBytes) result.cut = true;
    if (!result.cut) result.text += next.shown;
    last = next.shown;
    if (last == '\n') ++result.lines;
    at += next.taken;
  }
  if (last != '\n') ++result.lines;
  if (result.cut) {
    if (result.text.back() != '\n') result.text += '\n';
    result.text += kPageCutNotice;
  }
  return result;
}
