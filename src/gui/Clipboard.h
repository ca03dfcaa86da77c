// gui/Clipboard.h
// Plain text between the program and the system clipboard. The program's text is Windows-1252
// bytes with line feeds; on the clipboard lines end in carriage return + line feed, as the ANSI
// text form has them, and the system clipboard itself carries UTF-8 (platform/Clipboard.h).
// Text boxes copy, cut and paste with these; the report tool copies its report. GUI thread only.
#pragma once

#include <cstddef>
#include <string>

// The largest text a paste accepts, in 1252 bytes (what a text box takes at once); a larger one
// pastes nothing.
constexpr std::size_t kMaxClipboardBytes = 1048576;

// Removes every carriage return, turns every line feed into carriage return + line feed, and puts
// the text on the clipboard. An unavailable clipboard is left as it was.
void CopyTextToClipboard(const std::string& text);
// The clipboard's text in 1252 bytes, without carriage returns and without trailing zero bytes;
// "" when the clipboard is unavailable, holds no text, or holds more than kMaxClipboardBytes (then
// "Too much data on the clipboard!!!" is logged and the user is told on the message box), or when
// the text's owner stopped sending it part way or did not send it all within the paste's bound of
// a few seconds (the user is told that too).
std::string PasteTextFromClipboard();
