// viewer/shell/CommandLine.h
// The program's command line: cut at blanks, parsed with the options and groups below, and
// evaluated onto the window values and ProgramOptions. "--help" and "--debug" act whenever they
// were recognised; every other option only when the whole line parses cleanly. Start-up only,
// on the main thread.
#pragma once

#include <string>
#include <vector>

#include "viewer/shell/CommandLineParser.h"

struct ProgramOptions;
struct WindowState;

// Cuts text at blanks (only the blank separates: tabs and quotes are ordinary characters). The
// vector gets 1 + the number of words entries; entry 0 is left for the caller, entries 1 on point
// at the words inside text, whose following blank is overwritten with a zero. Returns the count.
int SplitCommandLine(std::string& text, std::vector<char*>& arguments);

// A parser with the program's groups and options registered in their order.
CommandLineParser MakeProgramCommandLine();

// What the parse gave, for the start-up steps that follow.
struct CommandLineOutcome {
  bool clean = false;  // the whole line parsed
  bool help = false;   // "--help" recognised
  bool debug = false;  // "--debug" recognised
};

// Parses the words (after the program's name) and, when the line is clean, sets the window values
// and program options the options name. Width and Height start at 908 x 512. No output, no exit.
CommandLineOutcome EvaluateCommandLine(CommandLineParser& parser, const std::vector<std::string>& words,
                                       WindowState& window, ProgramOptions& options);

// The usage text "--help" writes: the syntax line, the parameter and option texts, a final line break.
std::string UsageText(const CommandLineParser& parser, const std::string& program_name);

// The whole command-line step of start-up: splits the text, logs "Executable: " with the
// executable's path, parses and evaluates; "--debug" opens the console; "--help" writes the usage,
// waits for a key (when standard input is a terminal) and ends the process with exit code 0.
void ParseCommandLine(std::string text, const std::string& executable_path);
