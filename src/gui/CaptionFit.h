// gui/CaptionFit.h
// Shortens a caption to the room it is drawn in: a form's title must end before its close box.
// Measures only the part that fits, so a title of any length costs what is drawn of it, every
// frame. Pure text work on the font's widths; any thread.
#pragma once

#include <cstdint>
#include <string>

class Font;

// The text itself when it is at most `room` pixels wide; else its longest beginning followed by
// "..." that fits (just "..." cut to nothing when not even that fits: then "").
std::string FitCaption(const std::string& text, int32_t room, const Font& font);
