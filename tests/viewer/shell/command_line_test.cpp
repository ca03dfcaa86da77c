#include "viewer/shell/CommandLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ProgramRun.h"
#include "core/ProgramOptions.h"
#include "gui/WindowState.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

namespace {

// The words of a line written with blanks between them (the tables below are easier to read so).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// One command line and the values it leaves (defaults: 908 x 512, mono, alpha 255, no switches).
struct Row {
  std::string line;
  bool clean;
  int stereo;
  bool two_view;
  int width;
  int height;
  int alpha;
  const char* switches;  // the options set, as letters: B I A T M R
};

std::string Switches(const ProgramOptions& o) {
  std::string s;
  if (o.NoBodyArea) s += 'B';
  if (o.NoInfoForm) s += 'I';
  if (o.NoAutocomplete) s += 'A';
  if (o.NoBodyAreaTexture) s += 'T';
  if (o.IgnoreModels) s += 'M';
  if (o.AutoRegister) s += 'R';
  return s;
}

TEST(CommandLine, OptionsTakeEffectOnlyWhenTheWholeLineParses) {
  const Row rows[] = {
      {"", true, 0, false, 908, 512, 255, ""},
      {"     ", true, 0, false, 908, 512, 255, ""},
      {"-w", true, 0, false, 908, 512, 255, ""},
      {"--windowed --lines --no-lines --force-lines -S", true, 0, false, 908, 512, 255, ""},
      {"-x --stereo-active", false, 0, false, 908, 512, 255, ""},
      {"--stereo-active -x", false, 0, false, 908, 512, 255, ""},
      {"--stereo-active stray", false, 0, false, 908, 512, 255, ""},
      {"-a", true, 2, false, 908, 512, 255, ""},
      {"--stereo-passive --stereo-twoview", true, 1, true, 908, 512, 255, ""},
      {"--stereo-active --stereo-passive", true, 1, false, 908, 512, 255, ""},
      {"-t -a", true, 1, true, 908, 512, 255, ""},
      {"--initial-opacity 40", true, 0, false, 908, 512, 255, ""},
      {"--initial-opacity 200", true, 0, false, 908, 512, 200, ""},
      {"-i 75", true, 0, false, 908, 512, 75, ""},
      {"-i 256", true, 0, false, 908, 512, 255, ""},
      {"-i abc", true, 0, false, 908, 512, 255, ""},
      {"-i 100x", true, 0, false, 908, 512, 255, ""},
      {"--width 1023", true, 0, false, 1020, 512, 255, ""},
      {"-W 49", true, 0, false, 908, 512, 255, ""},
      {"-W 50", true, 0, false, 48, 512, 255, ""},
      {"-W 3840 -H 2400", true, 0, false, 3840, 2400, 255, ""},
      {"-W 3841 -H 2401", true, 0, false, 908, 512, 255, ""},
      {"-W 640 -W 800", true, 0, false, 800, 512, 255, ""},
      {"-H 50", true, 0, false, 908, 50, 255, ""},
      {"--width", false, 0, false, 908, 512, 255, ""},
      {"-W -5", true, 0, false, 908, 512, 255, ""},
      {"--reg", true, 0, false, 908, 512, 255, "R"},
      {"--reg stray", false, 0, false, 908, 512, 255, ""},
      {"-B -I -A -T --ignore-models", true, 0, false, 908, 512, 255, "BIATM"},
      {"--no-bodyarea --no-infoform --no-autocomplete --no-bodyareatexture", true, 0, false, 908, 512, 255, "BIAT"},
      {"\"-w\"", false, 0, false, 908, 512, 255, ""},
  };
  for (const Row& row : rows) {
    const std::vector<std::string> words = Words(row.line);
    WindowState window;
    window.Width = 1;  // the parse starts from 908 x 512 whatever was there
    ProgramOptions options;
    CommandLineParser parser = MakeProgramCommandLine();
    const CommandLineOutcome outcome = EvaluateCommandLine(parser, words, window, options);
    EXPECT_EQ(outcome.clean, row.clean) << row.line;
    EXPECT_EQ(window.StereoMode, row.stereo) << row.line;
    EXPECT_EQ(window.TwoView, row.two_view) << row.line;
    EXPECT_EQ(window.Width, row.width) << row.line;
    EXPECT_EQ(window.Height, row.height) << row.line;
    EXPECT_EQ(window.GuiAlpha, row.alpha) << row.line;
    EXPECT_FALSE(window.PopupWindow) << row.line;
    EXPECT_EQ(Switches(options), row.switches) << row.line;
  }
}

TEST(CommandLine, TheReceiverPortIsTakenOnlyInsideItsRange) {
  const struct {
    const char* line;
    int32_t port;
  } cases[] = {
      {"", 104}, {"--dicom-port 0", 0}, {"--dicom-port 11112", 11112}, {"--dicom-port 65535", 65535},
      {"--dicom-port 65536", 104}, {"--dicom-port -1", 104}, {"--dicom-port port", 104},
  };
  for (const auto& c : cases) {
    WindowState window;
    ProgramOptions options;
    CommandLineParser parser = MakeProgramCommandLine();
    EXPECT_TRUE(EvaluateCommandLine(parser, Words(c.line), window, options).clean) << c.line;
    EXPECT_EQ(options.DicomPort, c.port) << c.line;
  }
}

// Each argument is one word as the process got it; blanks inside it separate nothing. (The
// arguments were once joined with blanks and cut again, so "1024 768" became two words.)
TEST(CommandLine, AnArgumentThatHoldsBlanksStaysOneWord) {
  const struct {
    std::vector<std::string> words;
    bool clean;
    int stereo;
    int width;
  } cases[] = {
      {{"--width", "1024 768"}, true, 0, 908},  // one value, not a number: the width stays
      {{"-W", " 640"}, true, 0, 908},
      {{"-W", "640"}, true, 0, 640},
      {{"-a", "-W", "640 "}, true, 2, 908},
      {{"-a -W"}, false, 0, 908},                        // one word that is no option
      {{"-a", "C:/Program Files/scan"}, false, 0, 908},  // one stray word, not two
  };
  for (const auto& c : cases) {
    WindowState window;
    ProgramOptions options;
    CommandLineParser parser = MakeProgramCommandLine();
    const CommandLineOutcome outcome = EvaluateCommandLine(parser, c.words, window, options);
    EXPECT_EQ(outcome.clean, c.clean) << c.words[0];
    EXPECT_EQ(window.StereoMode, c.stereo) << c.words[0];
    EXPECT_EQ(window.Width, c.width) << c.words[0];
  }
}

TEST(CommandLine, HelpAndDebugCountWheneverTheParserRecognisedThem) {
  struct Case {
    std::vector<std::string> words;
    bool help, debug;
  };
  const Case cases[] = {
      {{"--help"}, true, false},
      {{"-h", "-D"}, true, true},
      {{"--debug", "--bogus"}, false, true},
      {{"--debug", "stray", "-h"}, true, true},
      {{"--bogus", "--debug"}, false, false},  // parsing stops at the unknown option
  };
  for (const Case& c : cases) {
    WindowState window;
    ProgramOptions options;
    CommandLineParser parser = MakeProgramCommandLine();
    const CommandLineOutcome outcome = EvaluateCommandLine(parser, c.words, window, options);
    EXPECT_EQ(outcome.help, c.help) << c.words[0];
    EXPECT_EQ(outcome.debug, c.debug) << c.words[0];
  }
}

TEST(CommandLine, UsageListsTheGroupsInOrderWithTheirOptions) {
  const std::string usage = UsageText(MakeProgramCommandLine(), "vexa");
  EXPECT_EQ(usage.rfind("usage: vexa [options]\n", 0), 0u) << usage;
  std::size_t at = 0;
  for (const char* group : {"General Options:", "Stereo Options:", "Display Options:", "Functional Options:",
                            "Anonymity Options:", "Debug Options:"}) {
    const std::size_t found = usage.find(group, at);
    ASSERT_NE(found, std::string::npos) << group;
    at = found;
  }
  for (const char* piece : {"  -h    --help                    print", "print this help text and exit", "--width  [s]ize : integer (50..3840)",
                            "width of the window", "Intial opacity of the GUI elements", "--reg"})
    EXPECT_NE(usage.find(piece), std::string::npos) << piece;
  EXPECT_EQ(usage.back(), '\n');
}

// The real program, started from its own folder with standard input that is not a terminal.
TEST(CommandLine, HelpPrintsTheUsageAndEndsWithoutWaitingOrMakingAWindow) {
  TempFolder base;
  const std::string program = base / "vexa";
  std::filesystem::copy_file(VEXA_PROGRAM, program);
  const platform::ChildResult run = platform::RunChild({program, "--help"});
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, UsageText(MakeProgramCommandLine(), "vexa"));
  // Asking for help left a log folder and a Port.cfg behind; now it leaves no file at all.
  EXPECT_FALSE(std::filesystem::exists(base / "Viewer")) << "no log";
  EXPECT_FALSE(std::filesystem::exists(base / "Port.cfg"));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(base.Path())) files += entry.path() != program;
  EXPECT_EQ(files, 0u) << "only the program itself";
}

// The real program gets its arguments whole: "--help me" is one unknown option, not "--help" and a
// stray word, so no usage is written and start-up goes on past the command line.
TEST(CommandLine, TheProgramParsesItsArgumentsAsGiven) {
  TempFolder base;
  const ProgramRun program = RunProgramWithoutDisplay(base, {"--help me"});
  ASSERT_TRUE(program.result.started);
  EXPECT_EQ(program.result.exit_status, 0) << "no window size: it ends before the window";
  EXPECT_EQ(program.result.output, "");
  EXPECT_NE(program.log.find("Current User: "), std::string::npos) << program.log;
  // An option it does not know was not reported at all; now it is logged, once.
  const std::string refusal = "Unknown option --help me: the command line is not used";
  const std::size_t first = program.log.find(refusal);
  EXPECT_NE(first, std::string::npos) << program.log;
  EXPECT_EQ(program.log.find(refusal, first + 1), std::string::npos) << "once";
}

TEST(CommandLine, ALineThatDoesNotParseSaysWhereItStopped) {
  struct Case {
    std::vector<std::string> words;
    std::string refusal;
  } cases[] = {
      {{"-w", "--width", "800"}, ""},
      {{"-w", "--bogus", "-a"}, "Unknown option --bogus: the command line is not used"},
      {{"--width"}, "Missing value of option --width: the command line is not used"},
      {{"stray", "-w", "other"}, "Unexpected parameter stray: the command line is not used"},
  };
  for (const Case& c : cases) {
    CommandLineParser parser = MakeProgramCommandLine();
    WindowState window;
    ProgramOptions options;
    EXPECT_EQ(EvaluateCommandLine(parser, c.words, window, options).refusal, c.refusal) << c.words[0];
  }
}

}  // namespace
