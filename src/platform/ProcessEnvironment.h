// platform/ProcessEnvironment.h
// Changing the process's working directory, the machine's processor count and whether a display
// exists (the current directory is read with FileSystem.h's CurrentDirectory). Implemented: all of
// the below. Any thread (the working directory is process-wide: start-up sets it once, before other
// threads exist).
#pragma once

#include <string>

namespace platform {

// chdir; false when the folder cannot be entered.
bool SetWorkingDirectory(const std::string& folder);
// Processors online, at least 1.
int ProcessorCount();
// True when an X display is named in the environment (DISPLAY is set and not empty).
bool HasDisplay();

}  // namespace platform
