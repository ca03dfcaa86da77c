// platform/FileEntries.h
// What a name in a folder is, without following it when it is a link, and a second name for a
// file (a hard link): what an install needs to keep a file it replaces beside it until it is done.
// Implemented on Linux. Any thread.
#pragma once

#include <string>

namespace platform {

enum class EntryKind { kNone, kFile, kLink, kFolder, kOther };

// The entry the name itself is (a link as a link); kNone when there is none.
EntryKind EntryKindOf(const std::string& path);

// Gives the file (or link, never followed) at existing the second name name, in the same file
// system; "" when done, else the system's reason ("file exists", "operation not permitted").
std::string AddHardLink(const std::string& existing, const std::string& name);

}  // namespace platform
