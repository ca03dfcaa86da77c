// gui/SharedFonts.h
// Start-up's loading of the three fonts that serve the whole program (Toolkit().DefaultFont,
// SmallFont, FixedFont; see ToolkitContext.h for which font each is). Controls that draw text use
// one of them (measuring from any thread, drawing on the GL thread). Tests may set or reset the
// pointers themselves; nothing else writes them.
#pragma once

#include <functional>
#include <string>

// Shows a message to the user before start-up gives up: (text, caption).
using FontProblemMessage = std::function<void(const std::string& text, const std::string& caption)>;

// Creates and loads the three fonts; GL thread, with the window's context current. True when all
// three are usable (or DefaultFont already exists). Otherwise one message has been shown through
// show_message and the program is to end:
//   a load that fails                 -> "Unable to create a font for rendering" / "Font Problem"
//   a loaded font that is not usable  -> "Unable to create font, quitting: <list>" logged, and
//                                        "Please find and install the font(s) ..." / "Font Loading Problem"
[[nodiscard]] bool SetUpFonts(const FontProblemMessage& show_message);
