// Fuzz target: a draw file as it comes from disk or from the server, read into a body area of 20
// slices in all three forms the reader tries (deflated, plain XML, legacy binary records).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "atlas/BodyArea.h"
#include "core/File.h"

namespace {

struct FuzzArea : BodyArea {
  FuzzArea() {
    SetSettings(std::make_shared<CurrentDrawSettings>());
    ScaleX = 400;
    ScaleY = 300;
    SliceStart = 1;
    SliceEnd = 20;
    for (int32_t s = 1; s <= 20; ++s) {
      SliceRecords.push_back(std::make_unique<SliceRecord>(this, 5, s));
      SliceIndex[s] = s - 1;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  File file;
  if (size > 0 && file.Put(data, static_cast<uint32_t>(size)) != BufferResult::Success) return 0;
  file.Rewind();
  FuzzArea area;
  area.ReadDrawFile(file);
  // Nothing read may stand outside a slice's pieces or without a current piece in range.
  for (const auto& record : area.SliceRecords) {
    const DrawMode& strokes = record->FreehandStrokes;
    if (strokes.CurrentPiece() >= static_cast<int32_t>(strokes.Pieces().size())) __builtin_trap();
  }
  return 0;
}
