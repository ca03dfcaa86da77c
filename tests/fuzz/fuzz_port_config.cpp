// Fuzz target: Port.cfg as the program reads it at start-up; whatever the file holds, the port
// in force afterwards is a TCP port.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "network/PortConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/vexa-fuzz-port-" + std::to_string(getpid()) + ".cfg";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  PortConfig config;
  config.Load(path);
  if (config.connectionPort < 1 || config.connectionPort > 65535) __builtin_trap();
  return 0;
}
