// tools/TextPageMarkup.h
// The markup of the text viewer's pages: plain text, one element a line. A line becomes the
// element of the first marker it holds, in this order (anything outside the markers is dropped):
//   "<{" uid [", " text] "}>"       a structure link (without a text: the structure's name)
//   "<[{" address ", " text "}]>"   a web link
//   "<([" path "])>"                a picture, the path relative to the base folder
//   "<HR>"                          a horizontal rule
//   anything else                   a text run, the whole line
// The content runs from just after the opening marker to the first closing marker after it (to
// the end of the line when there is none); its first "," ends the first part, and the second part
// starts two characters after that comma. Before splitting, "\t\t\t" becomes "\t" and "<br>" and
// "<BR>" become line breaks. Text that must show as it is (what a user typed, names from a table)
// goes in through EscapePageText: a break character after every "<" and before every ">" keeps
// any marker in it from taking effect, and the parse drops those characters from what it shows.
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class PageElementKind { StructureLink, WebLink, Picture, Rule, Text };

struct PageLine {
  PageElementKind kind = PageElementKind::Text;
  int32_t uid = 0;           // structure link
  bool hasLinkText = false;  // structure link: a comma followed the UID
  std::string linkText;      // links: the part two characters after the comma ("" when short)
  std::string target;        // web link: the address; picture: the path
  std::string text;          // text run: the whole line
};

// What the replacements above make of the text at `at` (before its end): the character shown and
// how many characters of the text it stands for (3 for "\t\t\t", 4 for "<br>" or "<BR>", else 1).
// Read from the start, one after the other, they give the text with every replacement made, each
// over every occurrence and in the order above (no replacement can make or break another's
// pattern), at the cost of one look at each character.
struct NormalizedChar {
  char shown;
  std::size_t taken;
};
NormalizedChar NormalizedCharAt(const std::string& text, std::size_t at);
// The whole text with the replacements made.
std::string NormalizePageText(const std::string& text);
// The lines of a normalized page (split at line feeds; a trailing empty line is dropped).
std::vector<std::string> PageLines(const std::string& text);
PageLine ParsePageLine(const std::string& line);
// The text for a page line that shows it as it is: no marker or line break in it takes effect
// (line breaks become blanks, since a page line cannot hold one).
std::string EscapePageText(const std::string& text);
// The page shown while a structure's text is fetched: "Name", a link to the structure, a rule and
// two sentences asking the user to wait.
std::string WaitingPageText(int32_t uid);
// The page that replaces the waiting page when no server answered within `seconds`: the
// structure link, a rule, and what happened and what to do.
std::string UnansweredPageText(int32_t uid, int32_t seconds);
// The page that replaces the waiting page at once when a server's reply announced `bytes` bytes,
// more than the `limit` the link takes: the structure link, a rule, the size and the limit.
std::string TooLongPageText(int32_t uid, uint32_t bytes, uint32_t limit);
