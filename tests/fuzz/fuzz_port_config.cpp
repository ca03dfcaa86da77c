// Fuzz target: Port.cfg as the program reads it at start-up; whatever the file holds, the port
// in force afterwards is a TCP port.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "network/PortConfig.h"

namespace {
// The input goes through a real file, as at start-up; in memory (/dev/shm) when there is one,
// so that each input costs no disk write.
const std::string& ScratchPath() {
  static const std::string path = [] {
    struct stat info {};
    const std::string folder =
        stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) ? "/dev/shm" : "/tmp";
    return folder + "/vexa-fuzz-port-" + std::to_string(getpid()) + ".cfg";
  }();
  return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const int out = open(ScratchPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0) __builtin_trap();
  const bool whole = write(out, data, size) == static_cast<ssize_t>(size);
  close(out);
  if (!whole) __builtin_trap();
  PortConfig config;
  config.Load(ScratchPath());
  if (config.connectionPort < 1 || config.connectionPort > 65535) __builtin_trap();
  return 0;
}
