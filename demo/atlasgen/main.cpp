// atlasgen: writes a synthetic atlas under a folder and its manifest (FOLDER/manifest.json).
//   atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]
//   atlasgen FOLDER --chest  the demo patient's atlas, drawn from the chest phantom
//   atlasgen --help | -h     the usage, with every fault and what the loader does with it
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "atlasgen/AtlasWriter.h"
#include "atlasgen/ChestAtlas.h"
#include "atlasgen/FaultModes.h"
#include "core/StringHelpers.h"

namespace {

void PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]\n"
               "       atlasgen FOLDER --chest\n"
               "       atlasgen --help | -h\n"
               "Writes a synthetic atlas and FOLDER/manifest.json; with --chest the demo patient's "
               "atlas of the chest instead. A fault writes the outline file of the body area or the "
               "layer table damaged or in an unusual order, as follows, with what the loader does "
               "with it:\n");
  for (const atlasgen::FaultMode& mode : atlasgen::FaultModes())
    std::fprintf(to, "  %-26s %s\n", mode.name, mode.effect);
}

// A wrong use: what is wrong, then the usage.
int WrongUse(const std::string& message) {
  std::fprintf(stderr, "atlasgen: %s\n", message.c_str());
  PrintUsage(stderr);
  return 2;
}

// Writes FOLDER/manifest.json once the atlas is written (which makes FOLDER); the exit status.
int WriteManifest(const std::string& folder, const atlasgen::Manifest& manifest) {
  const std::string path = folder + "/manifest.json";
  std::ofstream out(path, std::ios::trunc);
  out << atlasgen::ManifestJson(manifest);
  out.close();
  if (out.good()) return 0;
  std::fprintf(stderr, "atlasgen: %s could not be written\n", path.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc == 3 && std::string(argv[2]) == "--chest")
    return WriteManifest(argv[1], atlasgen::WriteChestAtlas(argv[1]));
  if (argc < 2) return WrongUse("expected a FOLDER");
  if (std::string(argv[1]).rfind("-", 0) == 0)
    return WrongUse(std::string(argv[1]) + ": expected a FOLDER first");
  if (argc % 2 != 0) return WrongUse(std::string(argv[argc - 1]) + ": expected a value after it");
  using atlasgen::Fault;
  std::map<std::string, Fault> faults;
  for (const atlasgen::FaultMode& mode : atlasgen::FaultModes()) faults[mode.name] = mode.fault;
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
      return WrongUse("unknown option or value: " + option + " " + value);
    }
  }
  return WriteManifest(argv[1], atlasgen::WriteAtlas(argv[1], geometry, structures, fault));
}
