// Start-up of the real program up to the point where it needs a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ProgramRun.h"
#include "platform/FileLock.h"
#include "support/XServer.h"

namespace {

TEST(Startup, WithoutAnyWindowSizeItShowsTheMessageAndEndsBeforeTheWindow) {
  TempFolder base;
  base.WriteFile("config.cfg", "\nnot a size\n");
  base.WriteFile("Viewer/config.cfg", "1024\n9000\n");
  const ProgramRun program = RunProgramWithoutDisplay(base, {"--width", "1024"});
  EXPECT_EQ(program.result.exit_status, 0);
  const std::string& log = program.log;
  for (const std::string piece :
       {"Endianness: Little", "Current User: ", "Save Directory: SaveFiles",
        "Creating User Directory",
        "|CreateSaveDirectory Unable to create Viewer/Zodu/SaveFiles",
        "Error: Unable to load configuration information"})
    EXPECT_NE(log.find(piece), std::string::npos) << piece << "\n" << log;
  // Each file that held no usable size is named with the line and the value.
  for (const std::string& piece : {"|ReadConfigFile " + base / "config.cfg" +
                                      " line 2: Width \"not\" is not a whole number in 50..3840",
                                  "|ReadConfigFile " + base / "Viewer/config.cfg" +
                                      " line 2: Height 9000 is outside 50..2400"})
    EXPECT_NE(log.find(piece), std::string::npos) << piece << "\n" << log;
  // The folder was not made, so start-up says so instead of claiming it was.
  EXPECT_EQ(log.find("Created User Directory"), std::string::npos) << log;
  EXPECT_EQ(log.find("Program Start"), std::string::npos) << log;
  EXPECT_EQ(log.find("CreateGLWindow"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(base / "Viewer/Zodu/SaveFiles")) << "one level only: Viewer/Zodu is missing";
}

// Without a display the run ended with exit code 0 and said nothing on the console; now it says
// why on standard error and ends with exit code 1.
TEST(Startup, AMissingDisplayEndsStartUpWithTheWindowFailure) {
  TempFolder base;
  base.WriteFile("Viewer/config.cfg", "1024\n768\n");
  base.MakeFolder("Viewer/Zodu");
  const ProgramRun program = RunProgramWithoutDisplay(base, {});
  EXPECT_EQ(program.result.exit_status, 1);
  {
    // Standard error, through a shell that only redirects it (the path is an argument, not text).
    WithoutDisplay no_display;
    const platform::ChildResult said =
        platform::RunChild({"/bin/sh", "-c", "exec \"$0\" 2>&1 >/dev/null", base / "vexa"});
    EXPECT_EQ(said.exit_status, 1);
    EXPECT_NE(said.output.find("Tarvello Vexa cannot open its window"), std::string::npos) << said.output;
    EXPECT_NE(said.output.find("display"), std::string::npos) << said.output;
  }
  const std::string& log = program.log;
  for (const char* piece : {"Program Start (Width=1024, Height=768)", "CreateGLWindow", "Window Initialization",
                            "|GL::CreateGLWindow Unable to register window class", "|Application CreateGLWindow Failed"})
    EXPECT_NE(log.find(piece), std::string::npos) << piece << "\n" << log;
  EXPECT_NE(log.find("Created User Directory"), std::string::npos) << log;
  EXPECT_EQ(log.find("MAIN LOOP"), std::string::npos) << log;
  EXPECT_EQ(ReadWholeFile(base / "config.cfg"), "1024\n768\n") << "the default copy was written";
  EXPECT_TRUE(std::filesystem::is_directory(base / "Viewer/Zodu/SaveFiles"));
}

// A second copy started on the folder of a running one emptied its storage folder, wrote into its
// log and settings and listened beside it. Now it says so on standard error (and its message box)
// and ends with status 1 before it touches anything in the folder.
TEST(Startup, ASecondCopyOnAFolderInUseSaysSoAndTouchesNothing) {
  TempFolder base;
  base.WriteFile("Viewer/config.cfg", "1024\n768\n");
  base.WriteFile("Scratch/received.dcm", "an object the running copy received");
  std::filesystem::copy_file(VEXA_PROGRAM, base / "vexa");
  platform::FileLock running(base / "Viewer/program.lock");  // the running copy, here this process
  ASSERT_EQ(running.Result(), platform::FileLock::Outcome::kHeld) << running.Problem();
  const std::set<std::string> before = RelativePathsUnder(base.Path());
  const std::string lock_before = ReadWholeFile(base / "Viewer/program.lock");

  WithoutDisplay no_display;
  // Standard error, through a shell that only redirects it (the path is an argument, not text).
  const platform::ChildResult said =
      platform::RunChild({"/bin/sh", "-c", "exec \"$0\" 2>&1 >/dev/null", base / "vexa"});
  EXPECT_EQ(said.exit_status, 1);
  EXPECT_NE(said.output.find("Tarvello Vexa is already running from this folder (process " +
                             std::to_string(::getpid()) + ")"),
            std::string::npos)
      << said.output;
  EXPECT_EQ(RelativePathsUnder(base.Path()), before) << "no log, no settings, the storage folder kept";
  EXPECT_EQ(ReadWholeFile(base / "Scratch/received.dcm"), "an object the running copy received");
  EXPECT_EQ(ReadWholeFile(base / "Viewer/program.lock"), lock_before);
}

// Every window failure said "GLX is not supported (is a display available? DISPLAY or
// WAYLAND_DISPLAY must name one)", also with a display there that lacked GLX or deep visuals, and
// named no display. Now each cause is a sentence of its own with the display's name, on standard
// error and in the log, and the run ends with status 1.
TEST(Startup, EachDisplayProblemIsItsOwnSentenceNamingTheDisplay) {
  TempFolder nothing;  // a socket path where no server listens
  const std::string gone = nothing / "no-server:0";
  XServer without_glx({"-screen", "0", "1024x768x24", "-extension", "GLX"});
  XServer eight_bit({"-screen", "0", "1024x768x8", "+extension", "GLX"});
  ASSERT_FALSE(without_glx.Display().empty());
  ASSERT_FALSE(eight_bit.Display().empty());
  struct Case {
    std::string display;
    std::string sentence;
  };
  const Case cases[] = {
      {"", "no display is named (DISPLAY is not set)"},
      {gone, "no X server answers at display \"" + gone + "\""},
      {without_glx.Display(),
       "the X server at display \"" + without_glx.Display() + "\" offers no OpenGL (its GLX extension is missing)"},
      {eight_bit.Display(), "the X server at display \"" + eight_bit.Display() +
                                "\" has no visual of colour deep enough for OpenGL (its screen is 8-bit)"},
  };
  for (const Case& c : cases) {
    TempFolder base;
    base.WriteFile("Viewer/config.cfg", "1024\n768\n");
    base.MakeFolder("Viewer/Zodu");
    std::filesystem::copy_file(VEXA_PROGRAM, base / "vexa");
    const std::string said = "Tarvello Vexa cannot open its window: " + c.sentence + ".";
    DisplayVariable display(c.display);
    // Standard error alone, through a shell that only redirects it (the path is an argument).
    const platform::ChildResult run =
        platform::RunChild({"/bin/sh", "-c", "exec \"$0\" 2>&1 >/dev/null", base / "vexa"});
    EXPECT_EQ(run.exit_status, 1) << c.sentence;
    EXPECT_EQ(run.output, said + "\n");
    EXPECT_NE(ProgramLog(base).find(said), std::string::npos) << ProgramLog(base);
  }
}

}  // namespace
