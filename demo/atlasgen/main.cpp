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
#include "atlasgen/OutputFile.h"
#include "core/CommandLineTool.h"
#include "core/StagedOutput.h"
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

const CommandLineTool tool("atlasgen", PrintUsage);

// Makes FOLDER, then writes the atlas (`write(folder)`, its manifest) and the manifest into a
// staging folder inside it, and only then puts every file in place: the whole atlas, or, at the
// first file that cannot be written, the earlier atlas as it was. The exit status.
int WriteAtlasAndManifest(const std::string& folder,
                          const std::function<atlasgen::Manifest(const std::string&)>& write) {
  if (const std::string not_made = MakeOutputFolder(folder); !not_made.empty())
    return tool.Fail(folder, not_made);
  StagedOutput staged(folder, "atlasgen");
  if (!staged.Problem().empty()) return tool.Fail(folder, "cannot be written: " + staged.Problem());
  try {
    const atlasgen::Manifest manifest = write(staged.Folder());
    atlasgen::WriteOutputFile(staged.Folder() + "/manifest.json", atlasgen::ManifestJson(manifest));
  } catch (const atlasgen::OutputNotWritten& failure) {
    return tool.Fail(staged.DestinationOf(failure.path), failure.reason);
  }
  std::string failed;
  if (const std::string why = staged.Commit(failed); !why.empty()) return tool.Fail(failed, why);
  return 0;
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
