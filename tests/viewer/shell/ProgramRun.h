// The real program, copied into a test's base folder and started from there without a display:
// start-up goes as far as it can without one (a message box becomes a line on standard error and
// in the log). Gives the run's result and the log it wrote in that base folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

// The log of a program run in that base folder.
inline std::string ProgramLog(const TempFolder& base) {
  if (!std::filesystem::is_directory(base / "Viewer/Logs")) return "";
  for (const auto& entry : std::filesystem::directory_iterator(base / "Viewer/Logs"))
    if (entry.path().extension() == ".log") return ReadWholeFile(entry.path());
  return "";
}

// Without a display the message box is a line on standard error (and in the log).
class WithoutDisplay {
 public:
  WithoutDisplay() {
    if (const char* display = std::getenv("DISPLAY")) saved_ = display;
    unsetenv("DISPLAY");
  }
  ~WithoutDisplay() {
    if (!saved_.empty()) setenv("DISPLAY", saved_.c_str(), 1);
  }
  WithoutDisplay(const WithoutDisplay&) = delete;
  WithoutDisplay& operator=(const WithoutDisplay&) = delete;

 private:
  std::string saved_;
};

struct ProgramRun {
  platform::ChildResult result;
  std::string log;
};

// Runs base/vexa (copied there first when missing) with the arguments after the program's name.
inline ProgramRun RunProgramWithoutDisplay(const TempFolder& base,
                                           const std::vector<std::string>& arguments) {
  if (!std::filesystem::exists(base / "vexa"))
    std::filesystem::copy_file(VEXA_PROGRAM, base / "vexa");
  std::vector<std::string> argv = {base / "vexa"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  WithoutDisplay no_display;
  ProgramRun run;
  run.result = platform::RunChild(argv);
  run.log = ProgramLog(base);
  return run;
}
