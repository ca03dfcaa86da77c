// gui/SharedFonts.cpp
#include "gui/SharedFonts.h"

#include "core/Log.h"
#include "gui/ToolkitContext.h"

namespace {

const char kLoadFailed[] = "Unable to create a font for rendering";
const char kLoadFailedCaption[] = "Font Problem";
const char kNotUsableCaption[] = "Font Loading Problem";

// Says what start-up must say about a font that loaded (or not); true when it is usable.
bool Accept(const Font& font, bool loaded, const std::string& logged_name, const std::string& install_text,
            const FontProblemMessage& show_message) {
  // A failed load gets the general message and no log line; the caller's install text is for a
  // font that loaded but cannot be used.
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

// Loads the fonts one after another and stops at the first one refused, so the user sees a single
// message.
bool SetUpFonts(const FontProblemMessage& show_message) {
  ToolkitContext& toolkit = Toolkit();
  // These are references, so the assignments below fill the toolkit's own pointers.
  std::shared_ptr<Font>& default_font = toolkit.DefaultFont;
  std::shared_ptr<Font>& small_font = toolkit.SmallFont;
  std::shared_ptr<Font>& fixed_font = toolkit.FixedFont;
  // DefaultFont alone decides this; the other two pointers are returned as they stand.
  if (default_font) return true;

  default_font = std::make_shared<Font>();
  bool loaded = default_font->Load(10, "Arial", 8, 2);
  // The next name is tried after a load that returned false. A font that loads but is not usable
  // ends the search and is refused by Accept.
  if (!loaded) loaded = default_font->Load(10, "Helvetica", 8, 2);
  if (!loaded) loaded = default_font->Load(10, "Arial Bold", 8, 2);
  if (!Accept(*default_font, loaded, default_font->Name(),
              "Please find and install the font(s) Arial Bold, Helvetica, or Arial.  Contact Tarvello for Assistance.",
              show_message))
    return false;

  const std::string small_list = "Arial^Helvetica^Arial Bold";
  small_font = std::make_shared<Font>();
  // Load is an argument here, so it has finished before Accept's body asks the font whether it is
  // usable. The whole list goes to one call, unlike the separate attempts above.
  if (!Accept(*small_font, small_font->Load(9, small_list, 8, 2), small_list,
              "Please find and install the font(s) Arial, Helvetica, or Arial Bold.  Contact Tarvello for Assistance.",
              show_message))
    return false;

  const std::string fixed_list = "Consolas^Courier New^Courier^Terminal^System";
  fixed_font = std::make_shared<Font>();
  return Accept(*fixed_font, fixed_font->Load(9, fixed_list, 4, 1), fixed_list,
                "Please find and install the font(s) Consolas, Courier New, Courier, Terminal, or System.  Contact "
                "Tarvello for Assistance.",
                show_message);
}
