// platform/AccountModes.h
// Which accounts may change what the program makes. Patient files and a shared install meet here:
// nothing the program makes is writable by other accounts, whatever umask it was started with; a
// folder it makes inside a folder that a group shares (group-writable, set-group-ID) is shared with
// that group the same way, so that each account of the group can log and save there (as git's
// shared repositories do). Read access is left to the umask: an account that keeps its files to
// itself (077) keeps them so. Any thread; the mask is set once at start, before any file is made.
#pragma once

#include <string>

namespace platform {

// Adds "others may not write" to the process's file-creation mask; the rest of the mask stays.
void KeepOtherAccountsFromWriting();

// For a folder just made: when its parent is shared by a group (group-writable with the
// set-group-ID bit), the group gets read, write and search on it and the set-group-ID bit, so
// that what is made inside it belongs to the group too. Others get nothing more. False (errno set)
// when the modes could not be read or changed.
bool ShareNewFolderWithParentsGroup(const std::string& path);

}  // namespace platform
