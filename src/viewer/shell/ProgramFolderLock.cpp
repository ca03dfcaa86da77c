#include "viewer/shell/ProgramFolderLock.h"

#include <cstdio>

#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

bool TakeProgramFolderLock(const std::string& base_folder) {
  platform::MakeFolder(base_folder + "/Viewer");
  const std::string path = base_folder + "/" + kProgramLockPath;
  // Kept until the process ends: the system releases the lock then, however it ends.
  static platform::FileLock* const lock = new platform::FileLock(path);
  switch (lock->Result()) {
    case platform::FileLock::Outcome::kHeld: return true;
    case platform::FileLock::Outcome::kFailed:
      std::fprintf(stderr, "%s: cannot be locked: %s; another copy of the program could use this folder too\n",
                   path.c_str(), lock->Problem().c_str());
      return true;
    case platform::FileLock::Outcome::kTaken: break;
  }
  // Nothing is logged: the log is the running copy's.
  platform::ShowMessageBox("Tarvello Vexa is already running from this folder (process " +
                               std::to_string(lock->Holder()) + ")",
                           "Error");
  return false;
}
