// Fuzz target: a name a server sends for a file or folder. Whatever is accepted must be a plain
// relative path that cannot leave the base folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "network/ReceivedName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const CheckedName checked = CheckReceivedName(name);
  if (!checked.accepted) return 0;
  const std::string& path = checked.relative;
  if (path.empty() || path.front() == '/' || path.back() == '/' || path.find('\0') != std::string::npos ||
      path.find('\\') != std::string::npos || path.find(':') != std::string::npos ||
      path.find("//") != std::string::npos)
    __builtin_trap();
  const std::string framed = "/" + path + "/";
  if (framed.find("/../") != std::string::npos || framed.find("/./") != std::string::npos) __builtin_trap();
  return 0;
}
