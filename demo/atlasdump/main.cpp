// atlasdump: reads an atlas folder back into the manifest form, from the file formats alone, and
// checks what the program's loader relies on; prints the manifest or compares it with one.
//   atlasdump FOLDER [--area N] [--check MANIFEST]
//   atlasdump --help | -h
// Notes on what the loader reads in its own way go to standard error.
// Exit status: 0 read (and equal), 1 a file the loader would refuse or could not use, 3 the
// manifest differs, 2 usage.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "atlasdump/AtlasReader.h"
#include "core/CommandLineTool.h"
#include "core/StringHelpers.h"
#include "core/ToolFiles.h"

namespace {

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: atlasdump FOLDER [--area N] [--check MANIFEST]\n"
      "       atlasdump --help | -h\n"
      "Reads the atlas of body area N (default 5) under FOLDER back from its files, checks what\n"
      "the program's loader relies on and prints it as a manifest, or with --check compares it\n"
      "with the manifest MANIFEST (as atlasgen writes it). Notes on what the loader reads in its\n"
      "own way go to standard error.\n"
      "Exit status: 0 read (and equal), 1 a file the loader would refuse or could not use,\n"
      "3 the manifest differs, 2 a wrong use.\n",
      to);
}

constexpr const char* kName = "atlasdump";
const CommandLineTool tool(kName, PrintUsage);

int Run(int argc, char** argv) {
  if (tool.AnswersHelp(argc, argv)) return 0;
  if (argc < 2) return tool.WrongUse("expected a FOLDER");
  if (argv[1][0] == '-') return tool.WrongUse(std::string(argv[1]) + ": expected a FOLDER first");
  int32_t area = 5;
  std::string check;
  for (int i = 2; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option != "--area" && option != "--check") return tool.UnknownOption(option);
    if (i + 1 == argc)
      return tool.MissingValue(option, option == "--area" ? "a number" : "a MANIFEST");
    const std::string value = argv[i + 1];
    if (option == "--check") {
      check = value;
    } else if (IsInteger(value)) {
      area = ToInt(value);
    } else {
      return tool.WrongUse(option + " " + value + ": expected a whole number");
    }
  }
  // Read once the whole command line is known to be right: a wrong use is said first.
  std::vector<uint8_t> manifest;
  if (!check.empty())
    if (const std::string why = ReadAllBytes(check, manifest); !why.empty())
      return tool.Fail(check, why);
  const atlasdump::CheckResult result = atlasdump::CheckAtlas(
      argv[1], area, std::string(manifest.begin(), manifest.end()), check);
  // Each names its file: "<path>: <what>".
  for (const std::string& message : result.messages)
    std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
  if (check.empty() && result.verdict == atlasdump::Verdict::Read)
    std::fwrite(result.manifest.data(), 1, result.manifest.size(), stdout);
  return static_cast<int>(result.verdict);
}

}  // namespace

int main(int argc, char** argv) { return tool.Run(Run, argc, argv); }
