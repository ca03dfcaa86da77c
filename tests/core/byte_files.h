// Test helper: writes bytes into a file of a TempFolder and gives its path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempFolder.h"

inline std::string WriteBytes(const TempFolder& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
  return folder / name;
}
