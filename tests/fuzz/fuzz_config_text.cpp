// Fuzz target: config.cfg, the window size kept between runs. A text gives a size the settings
// accept or 0 x 0 with the problem named.
#include <cstddef>
#include <cstdint>
#include <string>

#include "viewer/shell/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string problem;
  const ConfigSize read = ParseConfigText(std::string(reinterpret_cast<const char*>(data), size), &problem);
  const bool none = read.width == 0 && read.height == 0;
  if (none == problem.empty()) __builtin_trap();  // a refusal always says why, and only a refusal
  if (!none && (read.width < 50 || read.width > 3840 || read.height < 50 || read.height > 2400)) __builtin_trap();
  return 0;
}
