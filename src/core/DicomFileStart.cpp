#include "core/DicomFileStart.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/FileSystem.h"

namespace {
constexpr size_t kPreamble = 128;

bool IsDatasetStartGroup(uint16_t group) { return group == 0x0002 || group == 0x0008; }

uint16_t Little16(const unsigned char* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint16_t Big16(const unsigned char* at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }
uint32_t Little32(const unsigned char* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}
}  // namespace

std::string DicomFileStartProblem(const std::string& path) {
  platform::ForgetSystemError();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // The system's reason tells a file removed meanwhile from one that may not be read.
    const std::string reason = platform::LastSystemError();
    return reason.empty() ? "cannot be opened" : "cannot be opened (" + reason + ")";
  }
  unsigned char start[kPreamble + 16] = {};
  in.read(reinterpret_cast<char*>(start), sizeof start);
  const size_t length = static_cast<size_t>(in.gcount());
  if (length < kPreamble + 4 || std::memcmp(start + kPreamble, "DICM", 4) != 0) {
    const bool dataset = length >= 8 && (IsDatasetStartGroup(Little16(start)) || IsDatasetStartGroup(Big16(start)));
    return dataset ? "" : "not a DICOM file";
  }
  const unsigned char* meta = start + kPreamble + 4;
  if (length < kPreamble + 16 || Little16(meta) != 0x0002) return "not a DICOM file";
  // The meta header's group length (0002,0000), explicit VR "UL", tells where the data set
  // begins; without it the data set's start is the parser's to find.
  if (Little16(meta + 2) != 0x0000 || std::memcmp(meta + 4, "UL", 2) != 0) return "";
  const uint64_t dataset_at = kPreamble + 4 + 12 + static_cast<uint64_t>(Little32(meta + 8));
  unsigned char first[2] = {};
  in.seekg(static_cast<std::streamoff>(dataset_at));
  in.read(reinterpret_cast<char*>(first), sizeof first);
  if (in.gcount() < 2) return "";  // a header without a data set: the parser says what is missing
  return first[0] == 0 && first[1] == 0 ? "not a DICOM file" : "";
}
