// platform/OwnerOnlyFiles.h
// Folders and files that only the running account may read or change, whatever the umask: for
// patient data. Implemented with POSIX modes (0700 and 0600); links are followed, as elsewhere in
// platform/FileSystem.h. Any thread.
#pragma once

#include <string>

namespace platform {

// Makes the folder (its parent must exist), or takes the one there, with the mode 0700; "" when
// done, else the system's reason ("not a directory", "no space left on device") or "a file of
// that name is in the way".
std::string MakeOwnerOnlyFolder(const std::string& path);
// Gives the file the mode 0600; whether it has it.
bool MakeOwnerOnlyFile(const std::string& path);

}  // namespace platform
