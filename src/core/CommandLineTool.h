// core/CommandLineTool.h
// How each of the project's command-line tools answers about its own use, the same way in all:
// --help (or -h) alone prints the usage on standard output (status 0); a wrong use prints one
// line "<tool>: <what is wrong>" and then the usage on standard error (status 2); a failure
// prints one line "<tool>: <path>: <reason>" on standard error (status 1), also for an exception
// the tool's work did not handle: no tool ends on an abort. Stateless; any thread.
#pragma once

#include <cstdio>
#include <string>

class CommandLineTool {
 public:
  // `printUsage` writes the tool's usage text to the stream it is given.
  CommandLineTool(const char* name, void (*printUsage)(std::FILE*))
      : name(name), printUsage(printUsage) {}

  // True, once the usage is printed, when the only argument asks for it.
  bool AnswersHelp(int argc, char** argv) const;
  // Each returns the tool's exit status. A wrong use: "<tool>: <what>" and the usage.
  int WrongUse(const std::string& what) const;
  // Wrong uses in the same words in every tool: "<word>: not an option it knows" and
  // "<option>: expected <value> after it".
  int UnknownOption(const std::string& word) const;
  int MissingValue(const std::string& option, const std::string& value) const;
  // A failure: "<tool>: <path>: <reason>" alone. The path is what the user named (a file, a
  // folder, an address); the reason says what went wrong with it, in the system's words where
  // the system refused.
  int Fail(const std::string& path, const std::string& reason) const;
  // The tool's work, its status; an exception it let through (the file system refusing a path, a
  // folder read as a file) becomes a failure naming the path and the reason.
  int Run(int (*work)(int argc, char** argv), int argc, char** argv) const;

  static constexpr int kFailed = 1;
  static constexpr int kWrongUse = 2;

 private:
  const char* name;
  void (*printUsage)(std::FILE*);
};

// Makes the folder and those above it for a tool's output: "" when it is there, else the reason,
// "cannot make the folder: <the system's words>".
std::string MakeOutputFolder(const std::string& folder);
