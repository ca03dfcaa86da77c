#include "core/CommandLineTool.h"

bool CommandLineTool::AnswersHelp(int argc, char** argv) const {
  if (argc != 2 || (std::string(argv[1]) != "--help" && std::string(argv[1]) != "-h")) return false;
  printUsage(stdout);
  return true;
}

int CommandLineTool::WrongUse(const std::string& what) const {
  std::fprintf(stderr, "%s: %s\n", name, what.c_str());
  printUsage(stderr);
  return kWrongUse;
}

int CommandLineTool::UnknownOption(const std::string& word) const {
  return WrongUse(word + ": not an option it knows");
}

int CommandLineTool::MissingValue(const std::string& option, const std::string& value) const {
  return WrongUse(option + ": expected " + value + " after it");
}

int CommandLineTool::Fail(const std::string& what) const {
  std::fprintf(stderr, "%s: %s\n", name, what.c_str());
  return kFailed;
}
