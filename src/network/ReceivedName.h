// network/ReceivedName.h
// Names a server sends for files and folders it hands us: paths relative to the base folder, with
// "\" or "/" between parts. A peer decides them, so every one is checked before any file is
// touched: no NUL, no leading separator (an absolute path), no colon (a drive or a stream), no
// empty, "." or ".." part, each part under 255 bytes. Placing then makes the name's folders one at
// a time and refuses when any of them resolves (symbolic links followed) outside the base folder.
// Stateless; any thread.
#pragma once

#include <cstddef>
#include <string>

// The longest part a name may have, in bytes.
constexpr std::size_t kLongestNamePart = 254;

struct CheckedName {
  bool accepted = false;
  std::string relative;  // accepted: the parts joined with "/"
  std::string refusal;   // refused: why, for the log
};

CheckedName CheckReceivedName(const std::string& name);

// For an accepted name: creates its missing folders under the base folder and returns the full
// path of the file (base + "/" + relative), or "" with the refusal set when a folder could not be
// made or lies outside the base folder. as_folder: the whole name is a folder to create.
std::string PlaceReceivedName(const std::string& base, const CheckedName& name, bool as_folder,
                              std::string* refusal);

// The same check for a name read back rather than received, making nothing: the full path of the
// file, or "" with the refusal set when a folder of the name that exists lies outside the base
// folder. A missing folder ends the check: nothing lies beyond it.
std::string LocateReceivedName(const std::string& base, const CheckedName& name, std::string* refusal);
