// Test helper: reproducible pseudo-random bytes (std::mt19937, one byte per draw), from a
// generator the test keeps drawing from, or from a seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<uint8_t> RandomBytes(std::size_t count, std::mt19937& generator) {
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

inline std::vector<uint8_t> RandomBytes(std::size_t count, uint32_t seed) {
  std::mt19937 generator(seed);
  return RandomBytes(count, generator);
}
