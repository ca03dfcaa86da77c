// Start-up of the real program up to the point where it needs a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

namespace {

// The log of a program run in that base folder.
std::string ProgramLog(const TempFolder& base) {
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

 private:
  std::string saved_;
};

TEST(Startup, WithoutAnyWindowSizeItShowsTheMessageAndEndsBeforeTheWindow) {
  TempFolder base;
  std::filesystem::copy_file(VEXA_PROGRAM, base / "vexa");
  base.WriteFile("config.cfg", "not a size\n");
  WithoutDisplay no_display;
  const platform::ChildResult run = platform::RunChild({base / "vexa", "--width", "1024"});
  EXPECT_EQ(run.exit_status, 0);
  const std::string log = ProgramLog(base);
  for (const char* piece : {"Endianness: Little", "Current User: ", "Save Directory: SaveFiles",
                            "Creating User Directory", "|CreateSaveDirectory Unable to create Viewer/Zodu/SaveFiles",
                            "Error: Unable to load configuration information"})
    EXPECT_NE(log.find(piece), std::string::npos) << piece << "\n" << log;
  // The folder was not made, so start-up says so instead of claiming it was.
  EXPECT_EQ(log.find("Created User Directory"), std::string::npos) << log;
  EXPECT_EQ(log.find("Program Start"), std::string::npos) << log;
  EXPECT_EQ(log.find("CreateGLWindow"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(base / "Viewer/Zodu/SaveFiles")) << "one level only: Viewer/Zodu is missing";
}

TEST(Startup, AMissingDisplayEndsStartUpWithTheWindowFailure) {
  TempFolder base;
  std::filesystem::copy_file(VEXA_PROGRAM, base / "vexa");
  base.WriteFile("Viewer/config.cfg", "1024\n768\n");
  base.MakeFolder("Viewer/Zodu");
  WithoutDisplay no_display;
  const platform::ChildResult run = platform::RunChild({base / "vexa"});
  EXPECT_EQ(run.exit_status, 0);
  const std::string log = ProgramLog(base);
  for (const char* piece : {"Program Start (Width=1024, Height=768)", "CreateGLWindow", "Window Initialization",
                            "|GL::CreateGLWindow Unable to register window class", "|Application CreateGLWindow Failed"})
    EXPECT_NE(log.find(piece), std::string::npos) << piece << "\n" << log;
  EXPECT_NE(log.find("Created User Directory"), std::string::npos) << log;
  EXPECT_EQ(log.find("MAIN LOOP"), std::string::npos) << log;
  EXPECT_EQ(ReadWholeFile(base / "config.cfg"), "1024\n768\n") << "the default copy was written";
  EXPECT_TRUE(std::filesystem::is_directory(base / "Viewer/Zodu/SaveFiles"));
}

}  // namespace
