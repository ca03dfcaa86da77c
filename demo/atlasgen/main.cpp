// atlasgen: writes a synthetic atlas under a folder and its manifest (FOLDER/manifest.json).
//   atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]
// Faults write damaged outline files: only-uncompressed, empty, count-zero, truncated,
// long-stream, wrong-key, negative-count, overlong-count, negative-points, overlong-points,
// overlong-name, slices-out-of-order, layers-out-of-order, huge-layer, negative-layer,
// cut-record; or a damaged layer table L.tss: layer-table-huge-layer,
// layer-table-negative-layer, layer-table-huge-count, layer-table-cut.
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "atlasgen/AtlasWriter.h"
#include "core/StringHelpers.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]\n");
    return 2;
  }
  using atlasgen::Fault;
  const std::map<std::string, Fault> faults = {{"only-uncompressed", Fault::OnlyUncompressed},
                                               {"empty", Fault::EmptyFile},
                                               {"count-zero", Fault::CountZero},
                                               {"truncated", Fault::TruncatedStream},
                                               {"long-stream", Fault::LongStream},
                                               {"wrong-key", Fault::WrongKey},
                                               {"negative-count", Fault::NegativeCount},
                                               {"overlong-count", Fault::OverlongCount},
                                               {"negative-points", Fault::NegativePointCount},
                                               {"overlong-points", Fault::OverlongPointCount},
                                               {"overlong-name", Fault::OverlongName},
                                               {"slices-out-of-order", Fault::SlicesOutOfOrder},
                                               {"layers-out-of-order", Fault::LayersOutOfOrder},
                                               {"huge-layer", Fault::HugeLayer},
                                               {"negative-layer", Fault::NegativeLayer},
                                               {"cut-record", Fault::CutMidRecord},
                                               {"layer-table-huge-layer", Fault::LayerTableHugeLayer},
                                               {"layer-table-negative-layer", Fault::LayerTableNegativeLayer},
                                               {"layer-table-huge-count", Fault::LayerTableHugeCount},
                                               {"layer-table-cut", Fault::LayerTableCut}};
  atlasgen::Geometry geometry;
  int32_t structures = 300;
  Fault fault = Fault::None;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    const bool count = IsInteger(value) && ToInt(value) > 0 && IntToString(ToInt(value)) == value;
    if (option == "--slices" && count) {
      geometry.sliceEnd = geometry.sliceStart + ToInt(value) - 1;
    } else if (option == "--structures" && count) {
      structures = ToInt(value);
    } else if (option == "--fault" && faults.count(value) != 0) {
      fault = faults.at(value);
    } else {
      std::fprintf(stderr, "unknown option or value: %s %s\n", option.c_str(), value.c_str());
      return 2;
    }
  }
  const atlasgen::Manifest manifest = atlasgen::WriteAtlas(argv[1], geometry, structures, fault);
  std::ofstream out(std::string(argv[1]) + "/manifest.json", std::ios::trunc);
  out << atlasgen::ManifestJson(manifest);
  return out.good() ? 0 : 1;
}
