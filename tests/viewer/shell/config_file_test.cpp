#include "viewer/shell/ConfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "gui/WindowState.h"
#include "gui/log_tail.h"
#include "support/TempFolder.h"

namespace {

TEST(ConfigFile, ReadsTheBaseFileElseTheDefaultCopyWhichItThenWrites) {
  struct Case {
    const char* what;
    std::optional<std::string> base;     // config.cfg; nullopt when missing
    std::optional<std::string> fallback;  // Viewer/config.cfg
    int width, height;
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

TEST(ConfigFile, ReadConfigFileSetsTheWindowSizeOrZero) {
  TempFolder base;
  WindowState& state = TheWindowState();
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
  EXPECT_FALSE(WriteConfigFile(base / "no such folder", 512, 2000));
  EXPECT_TRUE(log.Contains("|WriteConfigFile Unable to write " + base / "no such folder/config.cfg")) << log.Text();
}

}  // namespace
