/*
 * Turns what was left out or uncorrected in an assembled series into sentences, decides whether
 * they deserve the message box, and shortens long lists of texts.
 */
#include "volume/AssemblyNotes.h"

#include "core/StringHelpers.h"

std::vector<std::string> NoteTexts(const AssemblyNotes& notes) {
  std::vector<std::string> texts;
  if (notes.other_orientation == 1) texts.push_back("1 image of another orientation was left out");
  if (notes.other_orientation > 1)
    texts.push_back(std::to_string(notes.other_orientation) + " images of another orientation were left out");
  if (notes.gantry_tilt > 0)
    texts.push_back(FormatString("acquired with a gantry tilt of %g°: shown without correction, sheared by that angle",
                                 notes.gantry_tilt));
  return texts;
}

bool NotesForTheMessageBox(const AssemblyNotes& notes) {
  // Multiplying avoids the rounding of an integer division: 2 of 20 images gives 20 > 20, false,
  // while 3 gives 30 > 20, true.
  return notes.gantry_tilt > 0 || notes.other_orientation * 10 > notes.images;
}

std::string JoinAtMost(const std::vector<std::string>& texts, size_t shown, const std::string& separator) {
  std::string joined;
  for (size_t i = 0; i < texts.size() && i < shown; ++i) joined += (i > 0 ? separator : "") + texts[i];
  // Five texts with `shown` 2 and separator ", " end in ", and 3 more".
  if (texts.size() > shown) joined += separator + "and " + std::to_string(texts.size() - shown) + " more";
  return joined;
}
