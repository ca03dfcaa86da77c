// atlasdump: reads an atlas folder back into the manifest form, from the file formats alone, and
// checks what the program's loader relies on; prints the manifest or compares it with one.
//   atlasdump FOLDER [--area N] [--check MANIFEST]
//   atlasdump --help | -h
// Notes on what the loader reads in its own way go to standard error.
// Exit status: 0 read (and equal), 1 a file the loader would refuse or could not use, 3 the
// manifest differs, 2 usage.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "atlasdump/AtlasReader.h"
#include "core/StringHelpers.h"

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

// A wrong use: what is wrong, then the usage.
int WrongUse(const std::string& message) {
  std::fprintf(stderr, "atlasdump: %s\n", message.c_str());
  PrintUsage(stderr);
  return static_cast<int>(atlasdump::Verdict::Usage);
}

}  // namespace

int main(int argc, char** argv) {
  const int usage = static_cast<int>(atlasdump::Verdict::Usage);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintUsage(stdout);
    return 0;
  }
  if (argc < 2) return WrongUse("expected a FOLDER");
  if (argv[1][0] == '-') return WrongUse(std::string(argv[1]) + ": expected a FOLDER first");
  if (argc % 2 != 0) return WrongUse(std::string(argv[argc - 1]) + ": expected a value after it");
  int32_t area = 5;
  std::string check, expected;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "--area" && IsInteger(value)) {
      area = ToInt(value);
    } else if (option == "--check") {
      check = value;
      std::ifstream in(check, std::ios::binary);
      if (!in) return std::fprintf(stderr, "%s: cannot be read\n", check.c_str()), usage;
      expected.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      return WrongUse("unknown option or value: " + option + " " + value);
    }
  }
  const atlasdump::CheckResult result = atlasdump::CheckAtlas(argv[1], area, expected, check);
  for (const std::string& message : result.messages) std::fprintf(stderr, "%s\n", message.c_str());
  if (check.empty() && result.verdict == atlasdump::Verdict::Read)
    std::fwrite(result.manifest.data(), 1, result.manifest.size(), stdout);
  return static_cast<int>(result.verdict);
}
