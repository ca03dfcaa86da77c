// core/ProgramGlobals.h
// The application core's program-wide values, made on first use. Start-up writes them on the main
// thread before any other thread exists; everyone reads them afterwards. The base folder lives with GetWorkingDirectory (FileHelpers.h),
// the logger's registry and lock with the logger.
#pragma once

#include <string>

struct ProgramGlobals {
  // True on a big-endian processor; start-up logs "Endianness: " with "Big" or "Little".
  bool IsBigEndian = false;
  // "" until start-up sets "SaveFiles"; saved work lies in Viewer/Zodu/ + this name.
  std::string SaveFolderName;
  // The executable's full path, stored by the command-line parser.
  std::string ExecutableName;
  // Shown by the network status panel as "Local Address: " + [0] + " (" + [1] + ")"; empty.
  std::string LocalAddressTexts[2];
};

// The one process-wide record.
ProgramGlobals& TheProgramGlobals();
