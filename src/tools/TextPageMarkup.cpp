/*
 * Turns page text into typed elements, one line at a time, and builds the fixed pages that report
 * on a request. Text passes through the replacements first, then PageLines, then ParsePageLine for
 * each line; the order matters because a "<br>" splits a line only once it has become a line feed.
 * EscapePageText works at the other end, on text being put into a page, and shares its break
 * character with the parser, which takes it out again.
 */
#include "tools/TextPageMarkup.h"

#include <algorithm>

#include "core/StringHelpers.h"

namespace {

// Never part of a page's own text: placed next to "<" and ">" to break markers, dropped when shown.
constexpr char kMarkerBreak = '\x1F';

std::string WithoutMarkerBreaks(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), kMarkerBreak), text.end());
  return text;
}

struct Marker {
  PageElementKind kind;
  const char* open;
  const char* close;
};

// In the order a line is tested.
constexpr Marker kMarkers[] = {
    {PageElementKind::StructureLink, "<{", "}>"},
    {PageElementKind::WebLink, "<[{", "}]>"},
    {PageElementKind::Picture, "<([", "])>"},
    {PageElementKind::Rule, "<HR>", ""},
};

// For "<{12, Heart}>" start is 2 and the result is "12, Heart". The rule's empty closing marker is
// found at start itself, so its content is empty.
std::string ContentOf(const std::string& line, std::string::size_type open_at,
                      const Marker& marker) {
  const std::string::size_type start = open_at + std::char_traits<char>::length(marker.open);
  const std::string::size_type end = line.find(marker.close, start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The part before the first comma, and whether there is a comma.
std::string FirstPart(const std::string& content, bool& has_comma) {
  const std::string::size_type comma = content.find(',');
  has_comma = comma != std::string::npos;
  return content.substr(0, comma);
}

// The part from two characters after the first comma; "" without a comma or when that is past the
// end.
std::string SecondPart(const std::string& content) {
  const std::string::size_type comma = content.find(',');
  // In "12, Heart" the comma is at 2 and the part starts at 4. The bound is tested first because
  // substr throws when its start lies past the end, as it would for "12,".
  if (comma == std::string::npos || comma + 2 > content.size()) return "";
  return content.substr(comma + 2);
}

}  // namespace

NormalizedChar NormalizedCharAt(const std::string& text, std::size_t at) {
  // compare stops at the end of the text, so a short tail is simply no match. Four tabs give two:
  // the first three become one, which is not looked at again.
  if (text.compare(at, 3, "\t\t\t") == 0) return {'\t', 3};
  if (text.compare(at, 4, "<br>") == 0 || text.compare(at, 4, "<BR>") == 0) return {'\n', 4};
  return {text[at], 1};
}

std::string NormalizePageText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const NormalizedChar next = NormalizedCharAt(text, at);
    result += next.shown;
    at += next.taken;
  }
  return result;
}

std::vector<std::string> PageLines(const std::string& text) { return Split(text, '\n'); }

PageLine ParsePageLine(const std::string& line) {
  PageLine parsed;
  // The table's order decides, not the position in the line: "<HR> <{5}>" becomes a structure link
  // with UID 5.
  for (const Marker& marker : kMarkers) {
    const std::string::size_type at = line.find(marker.open);
    if (at == std::string::npos) continue;
    parsed.kind = marker.kind;
    const std::string content = ContentOf(line, at, marker);
    bool has_comma = false;
    switch (marker.kind) {
      case PageElementKind::StructureLink:
        parsed.uid = ToInt(FirstPart(content, has_comma));
        parsed.hasLinkText = has_comma;
        parsed.linkText = WithoutMarkerBreaks(SecondPart(content));
        break;
      case PageElementKind::WebLink:
        parsed.target = FirstPart(content, has_comma);
        parsed.linkText = WithoutMarkerBreaks(SecondPart(content));
        break;
      case PageElementKind::Picture: parsed.target = content; break;
      case PageElementKind::Rule:
      case PageElementKind::Text: break;
    }
    return parsed;
  }
  parsed.text = WithoutMarkerBreaks(line);
  return parsed;
}

std::string UnansweredPageText(int32_t uid, int32_t seconds) {
  return "Name\n\t<{" + IntToString(uid) + "}><BR>\n<HR>\n\nThe server did not answer within " +
         IntToString(seconds) +
         " seconds. \n\nPress Refresh to ask again. The page also asks again by itself when the link to the "
         "server comes back. \n\n";
}

std::string EscapePageText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 4);
  for (const char c : text) {
    if (c == kMarkerBreak) continue;
    if (c == '\n' || c == '\r') {
      escaped += ' ';
    } else if (c == '<') {
      // With the breaks in place "<br>" no longer matches the line break test, and "<{" no longer
      // matches a marker search.
      escaped += c;
      escaped += kMarkerBreak;
    } else if (c == '>') {
      escaped += kMarkerBreak;
      escaped += c;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The "<BR>" and the line feed after it make two breaks, so an empty line precedes the rule.
// "<HR>" needs a line of its own: on the link's line the structure link would win.
std::string WaitingPageText(int32_t uid) {
  return "Name\n\t<{" + IntToString(uid) +
         "}><BR>\n<HR>\n\nPlease wait while we retrieve the information you requested. \n\n"
         "If this is your first time requesting text information, it may take a little longer "
         "than normal to authorize this computer. \n\n";
}

std::string TooLongPageText(int32_t uid, uint32_t bytes, uint32_t limit) {
  return "Name\n\t<{" + IntToString(uid) + "}><BR>\n<HR>\n\nThe server's page is too long to show: " +
         UIntToString(bytes) + " bytes, more than the " + UIntToString(limit) +
         " bytes the link takes (the setting MaxTextPacketBytes). \n\n";
}
