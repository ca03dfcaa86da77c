/*
 * Holds the one table that ties each fault's command-line name to the Fault value the atlas writer
 * takes and to a description of the result. The usage prints name and effect row by row, and the
 * argument parsing copies name and value into a map to look up what follows --fault. A row added
 * here is therefore accepted and documented together, with no second list to keep in step. No row
 * carries Fault::None: leaving the option out selects it.
 */
#include "atlasgen/FaultModes.h"

namespace atlasgen {

// Built on the first call and kept until the program ends, so callers may hold the reference.
// Names must differ, because the parser's map keeps just the last of two equal ones. The usage
// pads names to 26 columns, exactly the length of layer-table-negative-layer; a longer name would
// push its effect text out of line.
const std::vector<FaultMode>& FaultModes() {
  // Some modes write files the loader refuses, others files it reads as well as the plain atlas.
  static const std::vector<FaultMode> modes = {
      {"only-uncompressed", Fault::OnlyUncompressed,
       "B<n>.zip alone, scrambled without compression and no B<n>.zip.tiny (the loader reads it)"},
      {"empty", Fault::EmptyFile, "an empty B<n>.zip.tiny (refused)"},
      {"count-zero", Fault::CountZero, "a record count of 0: a count below 1 ends the load"},
      {"truncated", Fault::TruncatedStream, "the compressed stream cut in half (refused)"},
      {"long-stream", Fault::LongStream,
       "the first names padded so the stream inflates to more than five times the file (the loader "
       "reads it whole; a reader that stops at five times the file would cut it)"},
      {"wrong-key", Fault::WrongKey, "scrambled with another seed (refused)"},
      {"negative-count", Fault::NegativeCount,
       "a record count of -4: a count below 1 ends the load"},
      {"overlong-count", Fault::OverlongCount, "a record count far beyond the stream (refused)"},
      {"negative-points", Fault::NegativePointCount,
       "a negative point count in the first record (refused)"},
      {"overlong-points", Fault::OverlongPointCount,
       "a point count in the first record far beyond the stream (refused)"},
      {"overlong-name", Fault::OverlongName,
       "a name length above its stored byte count in the first record (refused)"},
      {"slices-out-of-order", Fault::SlicesOutOfOrder,
       "the first slice's records written after the last slice's (the loader reads it)"},
      {"layers-out-of-order", Fault::LayersOutOfOrder,
       "each slice's records written from the highest layer down (the loader reads it)"},
      {"huge-layer", Fault::HugeLayer,
       "the first record's layer is 2^31 - 1, above the highest layer (refused)"},
      {"negative-layer", Fault::NegativeLayer,
       "the first record's layer is -5 (the loader reads it; the outline joins no layer)"},
      {"cut-record", Fault::CutMidRecord,
       "a stream that ends inside the last record's points (refused)"},
      {"layer-table-huge-layer", Fault::LayerTableHugeLayer,
       "L.tss: the first pair's layer is 2^31 - 1 (that pair is skipped)"},
      {"layer-table-negative-layer", Fault::LayerTableNegativeLayer,
       "L.tss: the first pair's layer is -5 (read as it is)"},
      {"layer-table-huge-count", Fault::LayerTableHugeCount,
       "L.tss: a pair count of 2^31 - 1 over the real pairs (the whole pairs are read)"},
      {"layer-table-cut", Fault::LayerTableCut,
       "L.tss: the file ends inside the last pair (the whole pairs before it are read)"},
  };
  return modes;
}

}  // namespace atlasgen
