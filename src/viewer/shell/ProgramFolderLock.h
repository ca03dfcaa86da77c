// viewer/shell/ProgramFolderLock.h
// One program per base folder: the program holds a lock on Viewer/program.lock for its whole life,
// so that a second copy started on the same folder never empties the first one's received images,
// writes its logs or settings, or listens beside it. Taken first at start-up, before anything
// writes into the folder. The tools and the link server take no lock. Main thread.
#pragma once

#include <string>

constexpr const char* kProgramLockPath = "Viewer/program.lock";

// Takes the lock for the rest of the process's life. False when another copy holds it: the user
// has then been told so (the message box and standard error), and the program ends at once.
// A lock that cannot be made at all (a folder no one may write) is said on standard error and
// keeps no one out.
bool TakeProgramFolderLock(const std::string& base_folder);
