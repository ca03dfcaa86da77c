/*
 * Turns a tool's outcomes into printed lines and exit statuses. UnknownOption and MissingValue
 * only word the message and pass it through WrongUse, which adds the usage; Run sends a
 * file-system exception that names a path through Fail. MakeOutputFolder prints nothing and hands
 * its reason back to the caller.
 */
#include "core/CommandLineTool.h"

#include <exception>
#include <filesystem>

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

int CommandLineTool::Fail(const std::string& path, const std::string& reason) const {
  std::fprintf(stderr, "%s: %s: %s\n", name, path.c_str(), reason.c_str());
  return kFailed;
}

int CommandLineTool::Run(int (*work)(int argc, char** argv), int argc, char** argv) const {
  try {
    return work(argc, argv);
  } catch (const std::filesystem::filesystem_error& error) {
    // An exception without a path is printed without one and falls through to the same failed
    // status.
    if (!error.path1().empty()) return Fail(error.path1().string(), error.code().message());
    std::fprintf(stderr, "%s: %s\n", name, error.code().message().c_str());
  } catch (const std::exception& error) {
    // Nothing names a path here: running out of memory, say.
    std::fprintf(stderr, "%s: %s\n", name, error.what());
  }
  return kFailed;
}

std::string MakeOutputFolder(const std::string& folder) {
  std::error_code error;
  // This overload reports a system refusal in error instead of throwing; a folder already there is
  // no error.
  std::filesystem::create_directories(folder, error);
  if (!error) return "";
  return "cannot make the folder: " + error.message();
}
