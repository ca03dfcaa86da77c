/*
 * Checks how the window size is read from and written to config.cfg in a base folder, with
 * Viewer/config.cfg as the fallback. Text is parsed into a width and height or into 0 x 0 with a
 * reason, and reading a folder builds on that and may itself write config.cfg. The tests therefore
 * work in temporary folders and look at three results: the size returned, the bytes left on disk
 * and the lines logged.
 */
#include "viewer/shell/ConfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "gui/ToolkitContext.h"
#include "gui/log_tail.h"
#include "support/TempFolder.h"

namespace {

// Both numbers must be usable or the whole file is passed over: "1280\n" beside a default of 800 x
// 600 gives 800 x 600, not 1280 x 600.
TEST(ConfigFile, ReadsTheBaseFileElseTheDefaultCopyWhichItThenWrites) {
  struct Case {
    const char* what;
    std::optional<std::string> base;     // config.cfg; nullopt when missing
    std::optional<std::string> fallback;  // Viewer/config.cfg
    int width, height;
    // The file's exact text after the read, or nullopt when it must not exist. A usable base file
    // keeps its bytes, trailing words included, while a default is rewritten as two lines, so
    // "1024 768" becomes "1024\n768\n". If neither file is usable, nothing is written and a bad
    // base file stays as it was.
    std::optional<std::string> base_after;
  };
  const Case cases[] = {
      {"own size", "1280\n1024\n", "800\n600\n", 1280, 1024, "1280\n1024\n"},
      {"white space around", " \t1100\r\n 900 and more", std::nullopt, 1100, 900, " \t1100\r\n 900 and more"},
      {"missing: default copied", std::nullopt, "1024\n768\n", 1024, 768, "1024\n768\n"},
      {"empty counts as missing", "", "1024 768", 1024, 768, "1024\n768\n"},
      {"no numbers", "width=1280", "800\n600\n", 800, 600, "800\n600\n"},
      {"one number", "1280\n", "800\n600\n", 800, 600, "800\n600\n"},
      {"out of range", "4000\n700\n", "900\n600\n", 900, 600, "900\n600\n"},
      {"too small", "49\n600\n", "900\n600\n", 900, 600, "900\n600\n"},
      {"limits", "3840\n2400\n", std::nullopt, 3840, 2400, "3840\n2400\n"},
      {"neither", std::nullopt, std::nullopt, 0, 0, std::nullopt},
      {"default unusable", std::nullopt, "12\n12\n", 0, 0, std::nullopt},
      {"both unusable", "x", "0 0", 0, 0, "x"},
  };
  // Each case needs its own folder, since a read can leave a config.cfg that the next case would
  // pick up.
  for (const Case& c : cases) {
    TempFolder base;
    if (c.base) base.WriteFile("config.cfg", *c.base);
    if (c.fallback) base.WriteFile("Viewer/config.cfg", *c.fallback);
    const ConfigSize size = ReadConfigSize(base.Path());
    EXPECT_EQ(size.width, c.width) << c.what;
    EXPECT_EQ(size.height, c.height) << c.what;
    if (c.base_after) EXPECT_EQ(ReadWholeFile(base / "config.cfg"), *c.base_after) << c.what;
    else EXPECT_FALSE(std::filesystem::exists(base / "config.cfg")) << c.what;
  }
}

// text -> size, or 0 x 0 and the line and reason the file is logged with
TEST(ConfigFile, ASizeTheSettingsRefuseIsReportedWithItsLineAndValue) {
  const struct {
    std::string text;
    int width, height;
    const char* problem;
  } cases[] = {
      {"1280\n1024\n", 1280, 1024, ""},
      {" \t1100\r\n 900 and more", 1100, 900, ""},
      {"50 50", 50, 50, ""},
      {"width=1280", 0, 0, "line 1: Width \"width=1280\" is not a whole number in 50..3840"},
      {"1280\n", 0, 0, "line 2: Height is missing; expected a whole number in 50..2400"},
      {"", 0, 0, "line 1: Width is missing; expected a whole number in 50..3840"},
      {"\n\n4000\n700\n", 0, 0, "line 3: Width 4000 is outside 50..3840"},
      {"1280 2401", 0, 0, "line 1: Height 2401 is outside 50..2400"},
      {"1280\r\n\r\n12.5\r\n", 0, 0, "line 3: Height \"12.5\" is not a whole number in 50..2400"},
      {"1280x\n1024\n", 0, 0, "line 1: Width \"1280x\" is not a whole number in 50..3840"},
  };
  for (const auto& c : cases) {
    std::string problem;
    const ConfigSize size = ParseConfigText(c.text, &problem);
    EXPECT_EQ(size.width, c.width) << c.text;
    EXPECT_EQ(size.height, c.height) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

TEST(ConfigFile, OnlyAFileThatIsThereButUnusableIsLogged) {
  TempFolder base;
  base.WriteFile("Viewer/config.cfg", "1024\n768\n");
  {
    LogTail log;
    EXPECT_EQ(ReadConfigSize(base.Path()).width, 1024) << "missing";
    // The read before this one has already copied the default here, so the file must be emptied to
    // test the second case.
    base.WriteFile("config.cfg", "");
    EXPECT_EQ(ReadConfigSize(base.Path()).width, 1024) << "empty";
    EXPECT_FALSE(log.Contains("ReadConfigFile")) << log.Text();
  }
  LogTail log;
  base.WriteFile("config.cfg", "1024\n0768x\n");
  EXPECT_EQ(ReadConfigSize(base.Path()).width, 1024);
  EXPECT_TRUE(log.Contains("|ReadConfigFile " + base / "config.cfg" +
                           " line 2: Height \"0768x\" is not a whole number in 50..2400"))
      << log.Text();
}

TEST(ConfigFile, ReadConfigFileSetsTheWindowSizeOrZero) {
  TempFolder base;
  WindowState& state = Toolkit().Window;
  // The window state is shared by the whole process, so the size is put back at the end for later
  // tests.
  const WindowState saved = state;
  ReadConfigFile(base.Path());
  EXPECT_EQ(state.Width, 0);
  EXPECT_EQ(state.Height, 0);
  base.WriteFile("config.cfg", "1000\n700\n");
  ReadConfigFile(base.Path());
  EXPECT_EQ(state.Width, 1000);
  EXPECT_EQ(state.Height, 700);
  state.Width = saved.Width;
  state.Height = saved.Height;
}

TEST(ConfigFile, WritesTwoLinesAndLogsAFailedWrite) {
  TempFolder base;
  EXPECT_TRUE(WriteConfigFile(base.Path(), 512, 2000));
  EXPECT_EQ(ReadWholeFile(base / "config.cfg"), "512\n2000\n");

  LogTail log;
  // The write does not create the missing folder; it returns false and logs the path.
  EXPECT_FALSE(WriteConfigFile(base / "no such folder", 512, 2000));
  EXPECT_TRUE(log.Contains("|WriteConfigFile Unable to write " + base / "no such folder/config.cfg")) << log.Text();

  // A size the next start would refuse is never written.
  EXPECT_FALSE(WriteConfigFile(base.Path(), 3841, 600));
  // Each refused size has one side just past its limit, and the earlier file must survive both
  // attempts unchanged.
  EXPECT_FALSE(WriteConfigFile(base.Path(), 800, 49));
  EXPECT_EQ(ReadWholeFile(base / "config.cfg"), "512\n2000\n");
  EXPECT_TRUE(log.Contains("|WriteConfigFile Not writing " + base / "config.cfg" +
                           ": Width 3841 is outside 50..3840"))
      << log.Text();
  EXPECT_TRUE(log.Contains("|WriteConfigFile Not writing " + base / "config.cfg" +
                           ": Height 49 is outside 50..2400"))
      << log.Text();
}

}  // namespace
