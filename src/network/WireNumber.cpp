/*
 * Reads a decimal number from text and wraps it to 32 bits.
 */
#include "network/WireNumber.h"

#include <cstdlib>

#include "core/StringHelpers.h"

bool ReadWireInt32(const std::string& text, int32_t& value) {
  if (!IsInteger(text)) return false;
  const long long wide = std::strtoll(text.c_str(), nullptr, 10);
  // 4294967295 comes out as -1.
  value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(wide)));
  return true;
}
