// atlasgen: writes a synthetic atlas under a folder and its manifest (FOLDER/manifest.json).
//   atlasgen FOLDER [--slices N] [--structures N] [--fault NAME]
//   atlasgen FOLDER --chest  the demo patient's atlas, drawn from the chest phantom
//   atlasgen --help | -h     the usage, with every fault and what the loader does with it
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "atlasgen/AtlasWriter.h"
#include "atlasgen/ChestAtlas.h"
#include "atlasgen/FaultModes.h"
#include "core/CommandLineTool.h"
#include "core/StringHelpers.h"
#include "core/ToolFiles.h"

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

const CommandLineTool tool("atlasgen", PrintUsage);

// Writes FOLDER/manifest.json once the atlas is written; the exit status.
int WriteManifest(const std::string& folder, const atlasgen::Manifest& manifest) {
  const std::string path = folder + "/manifest.json";
  const std::string json = atlasgen::ManifestJson(manifest);
  if (const std::string why = WriteAllBytes(path, json.data(), json.size()); !why.empty())
    return tool.Fail(path, why);
  return 0;
}

// Makes FOLDER, then writes the atlas (`write(FOLDER)`, its manifest) and the manifest there; the
// exit status.
int WriteAtlasAndManifest(const std::string& folder,
                          const std::function<atlasgen::Manifest(const std::string&)>& write) {
  if (const std::string not_made = MakeOutputFolder(folder); !not_made.empty())
    return tool.Fail(folder, not_made);
  return WriteManifest(folder, write(folder));
}

int Run(int argc, char** argv) {
  if (tool.AnswersHelp(argc, argv)) return 0;
  if (argc == 3 && std::string(argv[2]) == "--chest")
    return WriteAtlasAndManifest(argv[1], atlasgen::WriteChestAtlas);
  if (argc < 2) return tool.WrongUse("expected a FOLDER");
  if (std::string(argv[1]).rfind("-", 0) == 0)
    return tool.WrongUse(std::string(argv[1]) + ": expected a FOLDER first");
  using atlasgen::Fault;
  std::map<std::string, Fault> faults;
  for (const atlasgen::FaultMode& mode : atlasgen::FaultModes()) faults[mode.name] = mode.fault;
  atlasgen::Geometry geometry;
  int32_t structures = 300;
  Fault fault = Fault::None;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option != "--slices" && option != "--structures" && option != "--fault")
      return tool.UnknownOption(option);
    if (i + 1 == argc) return tool.MissingValue(option, "a value");
    const std::string value = argv[i + 1];
    const bool count = IsInteger(value) && ToInt(value) > 0 && IntToString(ToInt(value)) == value;
    if (option == "--fault") {
      if (faults.count(value) == 0)
        return tool.WrongUse(option + " " + value + ": not a fault it knows");
      fault = faults.at(value);
    } else if (!count) {
      return tool.WrongUse(option + " " + value + ": expected a whole number from 1");
    } else if (option == "--slices") {
      // The area's depth follows its slices, so the scan description stays consistent.
      geometry.sliceEnd = geometry.sliceStart + ToInt(value) - 1;
      geometry.scaleZ = ToInt(value) * geometry.sliceThickness;
    } else {
      structures = ToInt(value);
    }
  }
  return WriteAtlasAndManifest(argv[1], [&](const std::string& folder) {
    return atlasgen::WriteAtlas(folder, geometry, structures, fault);
  });
}

}  // namespace

int main(int argc, char** argv) { return tool.Run(Run, argc, argv); }
