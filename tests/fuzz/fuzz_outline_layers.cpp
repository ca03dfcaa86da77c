// Fuzz target: the layer field of outline records. The input is a decoded outline stream (count,
// then records, unscrambled so the fuzzer reaches the fields at once); each record read is
// completed and filed into its slice record as the body-area loader files it. No slice record
// may grow more layer groups than the highest layer allows, whatever a record's layer says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "atlas/BezierObject.h"
#include "atlas/BodyArea.h"
#include "atlas/LayerBound.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  File file;
  if (size < 4 || file.Put(data, static_cast<uint32_t>(size)) != BufferResult::Success) return 0;
  file.Rewind();
  int32_t count = 0;
  file.Get(4, &count);
  {
    BodyArea area;
    const std::vector<Rgba> colors = {{10, 20, 30, 255}, {40, 50, 60, 255}};
    const OutlineGeometry geometry{512, 512, 100, 2, 1, &colors};
    for (int32_t i = 0; i < count; ++i) {
      OutlineRecord record;
      std::string problem;
      if (!ReadOutlineRecord(file, record, problem)) break;
      if (record.layer > kHighestLayer) __builtin_trap();  // the reader lets it through
      BezierObject* outline = MakeOutline();
      outline->Complete(std::move(record), geometry);
      if (outline->State != nullptr) area.AddOutline(outline);
    }
    for (const auto& slice : area.SliceRecords)
      if (slice->Layers.size() > static_cast<std::size_t>(kHighestLayer) + 1) __builtin_trap();
  }
  ObjectStateRegistry::Reset();
  DeleteAllOutlines();
  return 0;
}
