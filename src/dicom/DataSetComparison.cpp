#include "dicom/DataSetComparison.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {
constexpr std::streamoff kPreambleBytes = 128;
// "DICM", then the meta header's first element: (0002,0000) "UL", a 16-bit length and its value.
constexpr std::streamoff kGroupLengthEnd = kPreambleBytes + 4 + 12;

// Places the file at its data set: after the meta header, whose group length (0002,0000) says
// where it ends; at the start of a file without one (compared whole).
void SeekDataSet(std::ifstream& file) {
  unsigned char start[kGroupLengthEnd] = {};
  file.read(reinterpret_cast<char*>(start), kGroupLengthEnd);
  const unsigned char* element = start + kPreambleBytes + 4;
  const bool group_length = file.gcount() == kGroupLengthEnd && std::memcmp(start + kPreambleBytes, "DICM", 4) == 0 &&
                            element[0] == 0x02 && element[1] == 0 && element[2] == 0 && element[3] == 0 &&
                            std::memcmp(element + 4, "UL", 2) == 0;
  uint32_t length = 0;
  for (int i = 3; i >= 0 && group_length; --i) length = (length << 8) | element[8 + i];
  file.clear();
  file.seekg(group_length ? kGroupLengthEnd + static_cast<std::streamoff>(length) : 0);
}
}  // namespace

bool HoldsOtherDataSet(const std::string& file, const std::string& earlier) {
  std::ifstream a(earlier, std::ios::binary);
  std::ifstream b(file, std::ios::binary);
  if (!a || !b) return false;
  SeekDataSet(a);
  SeekDataSet(b);
  constexpr std::size_t kStep = 64 * 1024;
  std::vector<char> bytes_a(kStep), bytes_b(kStep);
  for (;;) {
    a.read(bytes_a.data(), kStep);
    b.read(bytes_b.data(), kStep);
    if (a.gcount() != b.gcount() ||
        std::memcmp(bytes_a.data(), bytes_b.data(), static_cast<std::size_t>(b.gcount())) != 0)
      return true;
    if (b.gcount() < static_cast<std::streamsize>(kStep)) return false;
  }
}
