// Start-up of the real program up to the point where it needs a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "ProgramRun.h"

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

}  // namespace
