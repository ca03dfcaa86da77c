// The real program on a screen smaller than the window its config.cfg asks for, started the way an
// install without a file chooser starts it (no zenity on PATH) and under umask 000.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/XServer.h"
#include "demo_case.h"
#include "running_program.h"
#include "window_pixels.h"

namespace {
namespace fs = std::filesystem;

// Every path below the folder.
std::set<std::string> PathsBelow(const std::string& folder) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) paths.insert(entry.path().string());
  return paths;
}

// The window's place and size as xdotool gives them: X, Y, WIDTH, HEIGHT.
std::map<std::string, int> WindowGeometry(unsigned long window) {
  const platform::ChildResult shell =
      platform::RunChild({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)});
  std::map<std::string, int> geometry;
  for (const std::string& line : Lines(shell.output)) {
    const std::size_t equals = line.find('=');
    const std::string name = line.substr(0, equals);
    if (equals != std::string::npos && (name == "X" || name == "Y" || name == "WIDTH" || name == "HEIGHT"))
      geometry[name] = std::stoi(line.substr(equals + 1));
  }
  return geometry;
}

// On a screen smaller than the config.cfg of a larger one asked for, the window was cut off and
// the agreement's Accept could lie beyond the screen's edge; under umask 000 any account could
// change the program's files. Now the window fits the screen, Accept stands where a window of the
// screen's size has it, config.cfg keeps the size the user chose, and nothing the program made is
// writable by others. (The info panel's Save without zenity: tools_tests, InfoFormTest.)
TEST(ProgramOnASmallScreen, TheWindowFitsTheScreenAcceptIsInPlaceAndNothingIsWritableByOthers) {
  XServer screen({"-screen", "0", "1024x768x24", "+extension", "GLX"});
  ASSERT_FALSE(screen.Display().empty());
  DisplayVariable display(screen.Display());
  TempFolder no_helpers;  // the program's PATH: no zenity, no xdg-open
  std::set<std::string> given;
  RunningProgram program(
      "1280\n800\n",
      [&](const TempFolder& base) {
        MakeDemoData(base);
        given = PathsBelow(base.Path());
      },
      {"--dicom-port", "0"},
      {"env", "PATH=" + no_helpers.Path(), "/bin/sh", "-c", "umask 000 && exec \"$0\" \"$@\""});
  unsigned long window = program.FindWindow();
  ASSERT_NE(window, 0u) << program.Log();
  ASSERT_TRUE(program.WaitForLog("MAIN LOOP")) << program.Log();
  // Checked before any pixels are read: the X server refuses to read a window that reaches past
  // the screen.
  std::map<std::string, int> geometry = WindowGeometry(window);
  ASSERT_EQ(geometry["WIDTH"], kWidth);
  ASSERT_EQ(geometry["HEIGHT"], kHeight);
  EXPECT_EQ(geometry["X"], 0);
  EXPECT_EQ(geometry["Y"], 0);
  ASSERT_NO_FATAL_FAILURE(AcceptAgreement(program, window, kWidth, kHeight));
  EXPECT_NE(program.Log().find("Window Fitted To The Screen (Width=1024, Height=768, Usable=1024x768)"),
            std::string::npos)
      << program.Log();

  EXPECT_EQ(EndWithShiftEscape(program, window), 0) << program.Log();
  EXPECT_EQ(ReadWholeFile(program.Base() / "config.cfg"), "1280\n800\n") << "the size the user chose";
  for (const std::string& path : PathsBelow(program.Base().Path())) {
    if (given.count(path) != 0) continue;
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0) << path;
    EXPECT_EQ(status.st_mode & S_IWOTH, 0u) << path << " is writable by others";
  }
}

}  // namespace
