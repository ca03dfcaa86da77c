// viewer/shell/CommandLine.h
// The program's command line: the argument vector as the process got it (an argument that holds
// blanks stays one word), parsed with the options and groups below, and evaluated onto the window
// values and ProgramOptions. Values are checked against their rows in core/ProgramSettings.h.
// "--help" and "--debug" act whenever they were recognised; every other option only when the
// whole line parses cleanly. Start-up only, on the main thread.
#pragma once

#include <string>
#include <vector>

#include "viewer/shell/CommandLineParser.h"

struct ProgramOptions;
struct WindowState;

// A parser with the program's groups and options registered in their order.
CommandLineParser MakeProgramCommandLine();

// What the parse gave, for the start-up steps that follow.
struct CommandLineOutcome {
  bool clean = false;  // the whole line parsed
  bool help = false;   // "--help" recognised
  bool debug = false;  // "--debug" recognised
  // Why the line did not parse, naming the word it stopped at ("" when clean), e.g.
  // "Unknown option --bogus: the command line is not used".
  std::string refusal;
};

// Parses the words (after the program's name) and, when the line is clean, sets the window values
// and program options the options name. Width and Height start at their settings' defaults; a
// value its setting refuses leaves the field as it was. No output, no exit.
CommandLineOutcome EvaluateCommandLine(CommandLineParser& parser, const std::vector<std::string>& words,
                                       WindowState& window, ProgramOptions& options);

// The usage text "--help" writes: the syntax line, the parameter and option texts, a final line break.
std::string UsageText(const CommandLineParser& parser, const std::string& program_name);

// Whether the parser recognises "--help" among the words (whether or not the rest parses).
bool IsHelpRequested(const std::vector<std::string>& words);
// "--help": writes the usage to standard output and waits for a key (when standard input is a
// terminal). Start-up calls it before it opens the log or reads any setting file, so that asking
// for help leaves no file behind, and then ends with exit code 0.
void WriteUsage(const std::string& executable_path);

// The whole command-line step of start-up: logs "Executable: " with the executable's path, parses
// and evaluates the words (the arguments after the program's name), logs once why a line that
// does not parse is not used; "--debug" opens the console.
void ParseCommandLine(const std::vector<std::string>& words, const std::string& executable_path);
