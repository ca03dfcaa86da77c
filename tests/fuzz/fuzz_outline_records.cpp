// Fuzz target: the outline file of a body area in its uncompressed form (10-byte header and
// scrambled records), descrambled and read record by record as the body-area loader reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "atlas/BezierObject.h"
#include "core/Encryptor.h"
#include "core/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  File file;
  if (size < kStreamHeaderSize ||
      file.Put(data, static_cast<uint32_t>(size)) != BufferResult::Success)
    return 0;
  file.Rewind();
  Encryptor::Reset(file);
  file.DecryptRemaining();
  int32_t count = 0;
  if (file.Get(4, &count) != BufferResult::Success) return 0;
  for (int32_t i = 0; i < count; ++i) {
    OutlineRecord record;
    std::string problem;
    const uint32_t before = file.Position();
    if (!ReadOutlineRecord(file, record, problem)) break;
    // A record never claims more than the bytes it took.
    const uint64_t taken = file.Position() - before;
    if (taken < record.points.size() * 8 + record.triangles.size() * 24 + record.name.size())
      __builtin_trap();
  }
  if (file.Position() > file.Size()) __builtin_trap();
  return 0;
}
