// platform/FileChooser.h
// The system's open, save and folder chooser: `zenity --file-selection` started with an argument
// vector and read through a pipe. Exit status 0 gives the chosen path, 1 is a cancel; without
// zenity, or when it cannot start or fails, the chooser is unavailable, with the reason in the
// user's words for the caller to show. Tests replace
// the chooser with SetFileChooserBackend. Blocks the calling thread (a worker) until the user
// answers; any thread, several at once.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class ChooserKind { kOpen, kSave, kFolder };

struct ChooserRequest {
  ChooserKind kind = ChooserKind::kOpen;
  std::string title;    // "" lets the chooser use its own
  // (description, patterns) pairs; patterns separated by ";" as in "*.png;*.jpg"
  std::vector<std::pair<std::string, std::string>> filters;
  std::string initial_path;  // a folder ending in "/" or a file to preselect; "" for none
};

enum class ChooserOutcome { kChosen, kCancelled, kUnavailable };

struct ChooserAnswer {
  ChooserOutcome outcome = ChooserOutcome::kCancelled;
  std::string path;  // when chosen
  // When unavailable, why: "zenity is not installed", "zenity could not be started: permission
  // denied", "zenity ended with status 255".
  std::string problem;
};

// The zenity arguments (argument 0 included) that a request gives.
std::vector<std::string> ZenityArguments(const ChooserRequest& request);

ChooserAnswer RunFileChooser(const ChooserRequest& request);

// Replaces the chooser; an empty function restores zenity. Set before workers start.
using FileChooserBackend = std::function<ChooserAnswer(const ChooserRequest&)>;
void SetFileChooserBackend(FileChooserBackend backend);

}  // namespace platform
