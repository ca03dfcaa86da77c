// atlasgen: writes a synthetic atlas body area under a folder.
//   atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "atlasgen/AtlasWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]\n");
    return 2;
  }
  const std::map<std::string, atlasgen::Fault> faults = {
      {"only-uncompressed", atlasgen::Fault::OnlyUncompressed}, {"empty", atlasgen::Fault::EmptyFile},
      {"count-zero", atlasgen::Fault::CountZero}, {"truncated", atlasgen::Fault::TruncatedStream},
      {"wrong-key", atlasgen::Fault::WrongKey}, {"negative-count", atlasgen::Fault::NegativeCount},
      {"overlong-count", atlasgen::Fault::OverlongCount}, {"negative-points", atlasgen::Fault::NegativePointCount},
      {"overlong-points", atlasgen::Fault::OverlongPointCount}, {"overlong-name", atlasgen::Fault::OverlongName}};
  atlasgen::Geometry geometry;
  int32_t structures = 300;
  atlasgen::Fault fault = atlasgen::Fault::None;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--slices") geometry.sliceEnd = geometry.sliceStart + std::stoi(value) - 1;
    else if (option == "--structures") structures = std::stoi(value);
    else if (option == "--fault" && faults.count(value)) fault = faults.at(value);
    else return std::fprintf(stderr, "unknown option or value: %s %s\n", option.c_str(), value.c_str()), 2;
  }
  atlasgen::WriteBodyArea(argv[1], geometry, atlasgen::SyntheticOutlines(geometry, structures),
                          {{255, 0, 0}, {0, 128, 0}, {200, 200, 255}, {90, 90, 90}, {10, 20, 30}}, fault);
  return 0;
}
