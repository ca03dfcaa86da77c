/*
 * Registers the options, parses the words against them and carries accepted values into the window
 * state and the program options. EvaluateCommandLine produces no output itself; its outcome tells
 * ParseCommandLine what to log and whether to open the console. The help path is separate:
 * IsHelpRequested and WriteUsage each build a parser of their own, and neither is handed the
 * window state or the options.
 */
#include "viewer/shell/CommandLine.h"

#include <cstdio>

#include "core/Log.h"
#include "core/Paths.h"
#include "core/ProgramGlobals.h"
#include "core/ProgramOptions.h"
#include "core/ProgramSettings.h"
#include "gui/ToolkitContext.h"
#include "platform/Console.h"

namespace {
// The value text of an option that takes a size: "[s]ize : integer (low..high)".
std::string SizeValue(const SettingRow& row) { return "[s]ize : integer (" + RangeText(row) + ")"; }

// The option's value, when it was given and its setting accepts it.
bool AcceptedValue(const CommandLineParser& parser, const std::string& long_form,
                   const SettingRow& row, int64_t* value) {
  std::string text;
  if (!parser.GetValue(long_form, &text)) return false;
  // The result is written only on acceptance. After a false return the caller's variable may still
  // hold the previous option's number, so it must not be used then.
  const SettingValue checked = CheckSetting(row, text);
  if (checked.accepted) *value = checked.integer;
  return checked.accepted;
}
}  // namespace

CommandLineParser MakeProgramCommandLine() {
  CommandLineParser parser(25, 5);
  parser.AddGroup("General Options");
  parser.AddOption("--help", "-h", 0, "", "print this help text and exit");
  parser.AddOption("--windowed", "-w", 0, "", "");
  // A value count of 1 makes the parser take the next word as the value. The range shown in the
  // help comes from the same row that later checks that value, so the two cannot drift apart.
  parser.AddOption("--width", "-W", 1, SizeValue(settings::kWidth), "width of the window");
  parser.AddOption("--height", "-H", 1, SizeValue(settings::kHeight), "height of the window");
  parser.AddGroup("Stereo Options");
  parser.AddOption("--stereo-twoview", "-t", 0, "", "");
  parser.AddOption("--stereo-passive", "-p", 0, "", "");
  parser.AddOption("--stereo-active", "-a", 0, "", "");
  parser.AddGroup("Display Options");
  parser.AddOption("--initial-opacity", "-i", 1, SizeValue(settings::kGuiAlpha),
                   "Intial opacity of the GUI elements");
  parser.AddOption("--lines", "", 0, "", "Enables lines");
  parser.AddOption("--no-lines", "", 0, "", "Disables lines");
  parser.AddOption("--force-lines", "", 0, "", "Force lines to be shown");
  parser.AddOption("--ignore-models", "", 0, "", "Ignore Models");
  parser.AddGroup("Functional Options");
  parser.AddOption("--dicom-port", "", 1, "[p]ort : integer (" + RangeText(settings::kDicomPort) + ")",
                   "port of the DICOM receiver (0: any free port)");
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
  // Set before the parse, so that even a refused line leaves the default size here and not
  // whatever the window state held before.
  window.Width = static_cast<int>(settings::kWidth.defaultInteger);
  window.Height = static_cast<int>(settings::kHeight.defaultInteger);
  CommandLineOutcome outcome;
  const CommandLineParser::Status status = parser.Parse(words);
  outcome.clean = status == CommandLineParser::Status::kNormal;
  // Read before the test for a clean line, because the parser keeps what it recognised before it
  // stopped. "--debug --bogus" gives debug true together with a refusal; "--bogus --debug" gives
  // debug false, since the parse ended at the first word.
  outcome.help = parser.FindOption("--help");
  outcome.debug = parser.FindOption("--debug");
  if (!outcome.clean) {
    // The normal status is ruled out here, so the last text stands for surplus parameters. A
    // further Status value would fall into that text too unless it gets its own branch.
    outcome.refusal = (status == CommandLineParser::Status::kUnknownOption   ? "Unknown option "
                       : status == CommandLineParser::Status::kMissingValue ? "Missing value of option "
                                                                            : "Unexpected parameter ") +
                      parser.StoppedAt() + ": the command line is not used";
    return outcome;
  }

  // The window is a pop-up only in stereo, which is decided later; "--windowed" changes nothing.
  if (parser.FindOption("--windowed")) window.PopupWindow = false;

  // When several stereo options are given, two-view wins over passive and passive over active.
  // Two-view and passive share mode 1 and differ in TwoView; with none of the three, both fields
  // keep what they held.
  if (parser.FindOption("--stereo-twoview")) {
    window.StereoMode = 1;
    window.TwoView = true;
  } else if (parser.FindOption("--stereo-passive")) {
    window.StereoMode = 1;
  } else if (parser.FindOption("--stereo-active")) {
    window.StereoMode = 2;
  }

  int64_t value = 0;
  // The setting checks the number as typed; the stored width is then rounded down to a multiple of
  // 4, so an accepted 1023 becomes 1020.
  if (AcceptedValue(parser, "--width", settings::kWidth, &value))
    window.Width = static_cast<int>(value - value % 4);
  if (AcceptedValue(parser, "--height", settings::kHeight, &value))
    window.Height = static_cast<int>(value);
  // The narrowing keeps the number intact only while the setting's range lies within 0..255.
  if (AcceptedValue(parser, "--initial-opacity", settings::kGuiAlpha, &value))
    window.GuiAlpha = static_cast<uint8_t>(value);
  if (AcceptedValue(parser, "--dicom-port", settings::kDicomPort, &value))
    options.DicomPort = static_cast<int32_t>(value);

  // These flags are assigned, not just switched on: a clean line without the option writes false
  // over an earlier true. The value options above leave their fields alone when absent.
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
  // An empty section is dropped along with the blank line before it.
  if (!parser.ParameterText().empty()) text += "\n" + parser.ParameterText();
  if (!parser.OptionText().empty()) text += "\n" + parser.OptionText();
  return text + "\n";
}

void ParseCommandLine(const std::vector<std::string>& words, const std::string& executable_path) {
  CommandLineParser parser = MakeProgramCommandLine();
  TheProgramGlobals().ExecutableName = executable_path;
  Log("Executable: " + executable_path);
  const CommandLineOutcome outcome = EvaluateCommandLine(parser, words, Toolkit().Window, TheProgramOptions());
  if (!outcome.refusal.empty()) Log(outcome.refusal);
  // Depends on the debug flag alone, so the console also opens for a refused line if "--debug" was
  // recognised.
  if (outcome.debug) platform::OpenDebugConsole(150);
}

bool IsHelpRequested(const std::vector<std::string>& words) {
  CommandLineParser parser = MakeProgramCommandLine();
  // The status is ignored on purpose: what counts is whether "--help" was reached. In "--width
  // --help" it is taken as the width's value, so the answer is false.
  parser.Parse(words);
  return parser.FindOption("--help");
}

void WriteUsage(const std::string& executable_path) {
  platform::OpenDebugConsole(50);
  const std::string usage = UsageText(MakeProgramCommandLine(), FileNameOf(executable_path));
  // Written by length and not as a format string, so a percent sign in the program's name is
  // printed as it is.
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  // Flushed before the wait, or buffered text might not be visible while the user is asked for a
  // key.
  std::fflush(stdout);
  platform::WaitForKeyPress();
}
