/*
 * Thin wrappers over POSIX calls and the environment.
 */
#include "platform/ProcessEnvironment.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

bool SetWorkingDirectory(const std::string& folder) { return ::chdir(folder.c_str()) == 0; }

int ProcessorCount() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf returns -1 when it cannot tell, which becomes 1 here.
  return count > 0 ? static_cast<int>(count) : 1;
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && display[0] != '\0';
}

}  // namespace platform
