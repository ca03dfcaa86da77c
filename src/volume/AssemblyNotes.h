// volume/AssemblyNotes.h
// What is said of a series that was assembled into a volume although not all of it is shown as
// the scanner meant: the images left out for their orientation, and a gantry tilt shown without
// correction. The log and the data tool say every note; the message box those a user must see.
// Plain data and stateless functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct AssemblyNotes {
  size_t images = 0;             // the series' images (those with rows and columns)
  size_t other_orientation = 0;  // of them, left out for another orientation than the one kept
  double gantry_tilt = 0;        // degrees between the planes' normal and the line of their positions
};

// The notes in the user's words (UTF-8), in a fixed order; empty when there is nothing to say.
std::vector<std::string> NoteTexts(const AssemblyNotes& notes);

// Whether the notes go on the message box: a tilt always, images left out when they are more than
// a tenth of the series.
bool NotesForTheMessageBox(const AssemblyNotes& notes);

// The first `shown` texts joined by the separator, then "and N more" for the rest.
std::string JoinAtMost(const std::vector<std::string>& texts, size_t shown, const std::string& separator);
