// gui/SharedFonts.cpp
#include "gui/SharedFonts.h"

#include "core/Log.h"

std::shared_ptr<Font> DefaultFont;
std::shared_ptr<Font> SmallFont;
std::shared_ptr<Font> FixedFont;

namespace {

const char kLoadFailed[] = "Unable to create a font for rendering";
const char kLoadFailedCaption[] = "Font Problem";
const char kNotUsableCaption[] = "Font Loading Problem";

// Says what start-up must say about a font that loaded (or not); true when it is usable.
bool Accept(const Font& font, bool loaded, const std::string& logged_name, const std::string& install_text,
            const FontProblemMessage& show_message) {
  if (!loaded) {
    show_message(kLoadFailed, kLoadFailedCaption);
    return false;
  }
  if (!font.IsUsable()) {
    Log("Unable to create font, quitting: " + logged_name);
    show_message(install_text, kNotUsableCaption);
    return false;
  }
  return true;
}

}  // namespace

bool SetUpFonts(const FontProblemMessage& show_message) {
  if (DefaultFont) return true;

  DefaultFont = std::make_shared<Font>();
  bool loaded = DefaultFont->Load(10, "Arial", 8, 2);
  if (!loaded) loaded = DefaultFont->Load(10, "Helvetica", 8, 2);
  if (!loaded) loaded = DefaultFont->Load(10, "Arial Bold", 8, 2);
  if (!Accept(*DefaultFont, loaded, DefaultFont->Name(),
              "Please find and install the font(s) Arial Bold, Helvetica, or Arial.  Contact Tarvello for Assistance.",
              show_message))
    return false;

  const std::string small_list = "Arial^Helvetica^Arial Bold";
  SmallFont = std::make_shared<Font>();
  if (!Accept(*SmallFont, SmallFont->Load(9, small_list, 8, 2), small_list,
              "Please find and install the font(s) Arial, Helvetica, or Arial Bold.  Contact Tarvello for Assistance.",
              show_message))
    return false;

  const std::string fixed_list = "Consolas^Courier New^Courier^Terminal^System";
  FixedFont = std::make_shared<Font>();
  return Accept(*FixedFont, FixedFont->Load(9, fixed_list, 4, 1), fixed_list,
                "Please find and install the font(s) Consolas, Courier New, Courier, Terminal, or System.  Contact "
                "Tarvello for Assistance.",
                show_message);
}
