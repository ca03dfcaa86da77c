// tools/TextPageCut.h
// How much of a page the text viewer shows: its first kMaxShownPageLines lines and no more than
// kMaxShownPageBytes of text, whichever ends first (a line the byte bound falls into is cut
// there). A structure's page is a few screens of text; far longer ones come only from a broken or
// hostile server, and every shown line costs a control to build and keep. A cut page ends in a
// line that says so (kPageCutNotice). Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t kMaxShownPageLines = 2000;
inline constexpr std::size_t kMaxShownPageBytes = 256 * 1024;
inline constexpr const char* kPageCutNotice = "The page was cut here: it is longer than the text viewer shows.";

struct CutPage {
  std::string text;  // the part shown, followed by the notice line when cut
  bool cut = false;
  std::size_t lines = 0;  // of the whole page (a last line without a line feed counts)
};

// The part of a page's text that is shown, with the markup's replacements made (TextPageMarkup.h);
// the bounds count the text after the replacements. The replacements are made as the text is read,
// on the shown part only: the rest is only counted, so any page costs its length once.
CutPage CutPageToShownPart(const std::string& text);
