// atlasgen: writes a synthetic atlas under a folder and its manifest (FOLDER/manifest.json).
//   atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]
//   atlasgen FOLDER --chest  the demo patient's atlas, drawn from the chest phantom
//   atlasgen --help | -h     the usage, with every fault and what it damages
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "atlasgen/AtlasWriter.h"
#include "atlasgen/ChestAtlas.h"
#include "core/StringHelpers.h"

namespace {

struct FaultMode {
  const char* name;
  atlasgen::Fault fault;
  const char* effect;
};

// Some modes write files the loader refuses, others files it reads as well as the plain atlas.
const FaultMode kFaults[] = {
    {"only-uncompressed", atlasgen::Fault::OnlyUncompressed,
     "B<n>.zip alone, scrambled without compression and no B<n>.zip.tiny (the loader reads it)"},
    {"empty", atlasgen::Fault::EmptyFile, "an empty B<n>.zip.tiny (refused)"},
    {"count-zero", atlasgen::Fault::CountZero,
     "a record count of 0: a count below 1 ends the load"},
    {"truncated", atlasgen::Fault::TruncatedStream, "the compressed stream cut in half (refused)"},
    {"long-stream", atlasgen::Fault::LongStream,
     "a first name padded so the stream inflates to more than five times the file (the loader "
     "reads it)"},
    {"wrong-key", atlasgen::Fault::WrongKey, "scrambled with another seed (refused)"},
    {"negative-count", atlasgen::Fault::NegativeCount, "a negative record count (refused)"},
    {"overlong-count", atlasgen::Fault::OverlongCount,
     "a record count far beyond the stream (refused)"},
    {"negative-points", atlasgen::Fault::NegativePointCount,
     "a negative point count in the first record (refused)"},
    {"overlong-points", atlasgen::Fault::OverlongPointCount,
     "a point count in the first record far beyond the stream (refused)"},
    {"overlong-name", atlasgen::Fault::OverlongName,
     "a name length above its stored byte count in the first record (refused)"},
    {"slices-out-of-order", atlasgen::Fault::SlicesOutOfOrder,
     "the first slice's records written after the last slice's (the loader reads it)"},
    {"layers-out-of-order", atlasgen::Fault::LayersOutOfOrder,
     "each slice's records written from the highest layer down (the loader reads it)"},
    {"huge-layer", atlasgen::Fault::HugeLayer,
     "the first record's layer is 2^31 - 1, above the highest layer (refused)"},
    {"negative-layer", atlasgen::Fault::NegativeLayer,
     "the first record's layer is -5 (the loader reads it; the outline joins no layer)"},
    {"cut-record", atlasgen::Fault::CutMidRecord,
     "a stream that ends inside the last record's points (refused)"},
    {"layer-table-huge-layer", atlasgen::Fault::LayerTableHugeLayer,
     "L.tss: the first pair's layer is 2^31 - 1 (that pair is skipped)"},
    {"layer-table-negative-layer", atlasgen::Fault::LayerTableNegativeLayer,
     "L.tss: the first pair's layer is -5 (read as it is)"},
    {"layer-table-huge-count", atlasgen::Fault::LayerTableHugeCount,
     "L.tss: a pair count of 2^31 - 1 over the real pairs (the whole pairs are read)"},
    {"layer-table-cut", atlasgen::Fault::LayerTableCut,
     "L.tss: the file ends inside the last pair (the whole pairs before it are read)"},
};

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]\n"
               "       atlasgen FOLDER --chest\n"
               "       atlasgen --help | -h\n"
               "Writes a synthetic atlas and FOLDER/manifest.json; with --chest the demo patient's "
               "atlas of the chest instead. Faults damage the outline file of the body area or the "
               "layer table:\n");
  for (const FaultMode& mode : kFaults) std::fprintf(to, "  %-20s %s\n", mode.name, mode.effect);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 3 && std::string(argv[2]) == "--chest") {
    std::ofstream out(std::string(argv[1]) + "/manifest.json", std::ios::trunc);
    out << atlasgen::ManifestJson(atlasgen::WriteChestAtlas(argv[1]));
    return out.good() ? 0 : 1;
  }
  if (argc < 2 || argc % 2 != 0 || std::string(argv[1]).rfind("-", 0) == 0) {
    PrintUsage(stderr);
    return 2;
  }
  using atlasgen::Fault;
  std::map<std::string, Fault> faults;
  for (const FaultMode& mode : kFaults) faults[mode.name] = mode.fault;
  atlasgen::Geometry geometry;
  int32_t structures = 300;
  Fault fault = Fault::None;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    const bool count = IsInteger(value) && ToInt(value) > 0 && IntToString(ToInt(value)) == value;
    if (option == "--slices" && count) {
      // The area's depth follows its slices, so the scan description stays consistent.
      geometry.sliceEnd = geometry.sliceStart + ToInt(value) - 1;
      geometry.scaleZ = ToInt(value) * geometry.sliceThickness;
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
