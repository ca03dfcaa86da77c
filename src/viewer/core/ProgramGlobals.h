// viewer/core/ProgramGlobals.h
// The application core's program-wide values. They are made while the program loads, before
// start-up runs; start-up writes them on the main thread before any other thread exists, and
// everyone reads them afterwards. (The logger's registry and lock live with the logger.)
#pragma once

#include <string>

struct ProgramGlobals {
  // True on a big-endian processor; start-up logs "Endianness: " with "Big" or "Little".
  bool IsBigEndian = false;
  // The folder under which every data, state and log path lies, without a trailing "/": the
  // working directory at load, captured again by start-up once it has made the executable's
  // folder the working directory.
  std::string BaseFolder;
  // "" until start-up sets "SaveFiles"; saved work lies in Viewer/Zodu/ + this name.
  std::string SaveFolderName;
  // The executable's full path, stored by the command-line parser.
  std::string ExecutableName;
  // Shown by the network status panel as "Local Address: " + [0] + " (" + [1] + ")"; empty.
  std::string LocalAddressTexts[2];
};

// The one process-wide record.
ProgramGlobals& TheProgramGlobals();
