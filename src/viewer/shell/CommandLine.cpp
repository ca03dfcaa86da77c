#include "viewer/shell/CommandLine.h"

#include <cstdio>
#include <cstdlib>

#include "core/Log.h"
#include "core/Paths.h"
#include "core/ProgramGlobals.h"
#include "core/ProgramOptions.h"
#include "gui/WindowState.h"
#include "platform/Console.h"

int SplitCommandLine(std::string& text, std::vector<char*>& arguments) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) starts.push_back(i);
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == ' ') text[i] = '\0';
  arguments.assign(starts.size() + 1, nullptr);
  for (std::size_t i = 0; i < starts.size(); ++i) arguments[i + 1] = &text[starts[i]];
  return static_cast<int>(arguments.size());
}

CommandLineParser MakeProgramCommandLine() {
  CommandLineParser parser(25, 5);
  parser.AddGroup("General Options");
  parser.AddOption("--help", "-h", 0, "", "print this help text and exit");
  parser.AddOption("--windowed", "-w", 0, "", "");
  parser.AddOption("--width", "-W", 1, "[s]ize : integer (50..3840)", "width of the window");
  parser.AddOption("--height", "-H", 1, "[s]ize : integer (50..2400)", "height of the window");
  parser.AddGroup("Stereo Options");
  parser.AddOption("--stereo-twoview", "-t", 0, "", "");
  parser.AddOption("--stereo-passive", "-p", 0, "", "");
  parser.AddOption("--stereo-active", "-a", 0, "", "");
  parser.AddGroup("Display Options");
  parser.AddOption("--initial-opacity", "-i", 1, "[s]ize : integer (75..255)", "Intial opacity of the GUI elements");
  parser.AddOption("--lines", "", 0, "", "Enables lines");
  parser.AddOption("--no-lines", "", 0, "", "Disables lines");
  parser.AddOption("--force-lines", "", 0, "", "Force lines to be shown");
  parser.AddOption("--ignore-models", "", 0, "", "Ignore Models");
  parser.AddGroup("Functional Options");
  parser.AddGroup("Anonymity Options");
  parser.AddOption("--show-patient-name", "-S", 0, "", "");
  parser.AddGroup("Debug Options");
  parser.AddOption("--debug", "-D", 0, "", "");
  parser.AddOption("--no-bodyarea", "-B", 0, "", "");
  parser.AddOption("--no-infoform", "-I", 0, "", "");
  parser.AddOption("--no-autocomplete", "-A", 0, "", "");
  parser.AddOption("--no-bodyareatexture", "-T", 0, "", "");
  parser.AddOption("--reg", "", 0, "", "");
  return parser;
}

CommandLineOutcome EvaluateCommandLine(CommandLineParser& parser, const std::vector<std::string>& words,
                                       WindowState& window, ProgramOptions& options) {
  window.Width = 908;
  window.Height = 512;
  CommandLineOutcome outcome;
  outcome.clean = parser.Parse(words) == CommandLineParser::Status::kNormal;
  outcome.help = parser.FindOption("--help");
  outcome.debug = parser.FindOption("--debug");
  if (!outcome.clean) return outcome;

  // The window is a pop-up only in stereo, which is decided later; "--windowed" changes nothing.
  if (parser.FindOption("--windowed")) window.PopupWindow = false;

  if (parser.FindOption("--stereo-twoview")) {
    window.StereoMode = 1;
    window.TwoView = true;
  } else if (parser.FindOption("--stereo-passive")) {
    window.StereoMode = 1;
  } else if (parser.FindOption("--stereo-active")) {
    window.StereoMode = 2;
  }

  long value = 0;
  if (parser.GetValueInRange("--width", 50, 3840, &value)) window.Width = static_cast<int>(value - value % 4);
  if (parser.GetValueInRange("--height", 50, 2400, &value)) window.Height = static_cast<int>(value);
  if (parser.GetValueInRange("--initial-opacity", 75, 255, &value)) window.GuiAlpha = static_cast<uint8_t>(value);

  options.NoBodyArea = parser.FindOption("--no-bodyarea");
  options.NoInfoForm = parser.FindOption("--no-infoform");
  options.NoAutocomplete = parser.FindOption("--no-autocomplete");
  options.NoBodyAreaTexture = parser.FindOption("--no-bodyareatexture");
  options.IgnoreModels = parser.FindOption("--ignore-models");
  options.AutoRegister = parser.FindOption("--reg");
  return outcome;
}

std::string UsageText(const CommandLineParser& parser, const std::string& program_name) {
  std::string text = "usage: " + program_name + " " + parser.SyntaxText() + "\n";
  if (!parser.ParameterText().empty()) text += "\n" + parser.ParameterText();
  if (!parser.OptionText().empty()) text += "\n" + parser.OptionText();
  return text + "\n";
}

void ParseCommandLine(std::string text, const std::string& executable_path) {
  std::vector<char*> arguments;
  SplitCommandLine(text, arguments);
  std::vector<std::string> words;
  for (std::size_t i = 1; i < arguments.size(); ++i) words.emplace_back(arguments[i]);

  CommandLineParser parser = MakeProgramCommandLine();
  TheProgramGlobals().ExecutableName = executable_path;
  Log("Executable: " + executable_path);
  const CommandLineOutcome outcome = EvaluateCommandLine(parser, words, TheWindowState(), TheProgramOptions());
  if (outcome.debug) platform::OpenDebugConsole(150);
  if (outcome.help) {
    platform::OpenDebugConsole(50);
    const std::string usage = UsageText(parser, FileNameOf(executable_path));
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    std::fflush(stdout);
    platform::WaitForKeyPress();
    std::exit(0);
  }
}
