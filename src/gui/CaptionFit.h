// gui/CaptionFit.h
// Shortens a caption to the room it is drawn in: a form's title must end before its close box.
// Pure text work on a width measure; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The text itself when it is at most `room` pixels wide; else its longest beginning followed by
// "..." that fits (just "..." cut to nothing when not even that fits: then "").
std::string FitCaption(const std::string& text, int32_t room,
                       const std::function<int32_t(const std::string&)>& width_of);
