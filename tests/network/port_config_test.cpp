/*
 * Checks how PortConfig reads Port.cfg, what it falls back to and when it rewrites the file. The
 * tests put a file in a temporary folder, load it through Init, Load or the first getter call,
 * then compare the values in memory and often the bytes on disk. The two can differ: an unusable
 * port number is replaced by 63026 in memory while the file stays as written, whereas a failed
 * load in Init also rewrites the file.
 */
#include "network/PortConfig.h"

#include <gtest/gtest.h>

#include "core/log_capture.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"

namespace {

// Takes both values as text so that malformed ones can be written too. The layout has to match
// what Save writes byte for byte, since tests compare saved files with it.
std::string PortFile(const std::string& port, const std::string& update) {
  return "<?xml version=\"1.0\" ?>\n<ConnectionPort Value=\"" + port +
         "\" />\n<ShouldUpdate Value=\"" + update + "\" />\n";
}

// The same bytes as PortFile("63026", "0").
const char* const kDefaultFile =
    "<?xml version=\"1.0\" ?>\n<ConnectionPort Value=\"63026\" />\n<ShouldUpdate Value=\"0\" />\n";

}  // namespace

// file content (absent: no file) -> port, update, whether the file is left as it was (else
// rewritten with the values in force)
TEST(PortConfig, InitReadsTheFileOrWritesTheValuesInForce) {
  // Leading digits are enough for a port, so "65000abc" gives 65000. The range check sees the
  // number after it is cut to 32 bits: 65536 is refused, but 4294967297 is 2^32 + 1, becomes 1 and
  // passes. Without a port element the load fails and the file's switch of 1 is dropped as well.
  const struct {
    const char* label;
    bool present;
    std::string content;
    int32_t port;
    bool update;
    bool fileKept;
  } cases[] = {
      {"missing file", false, "", 63026, false, false},
      {"bad XML", true, "<ConnectionPort Value=\"1234\"", 63026, false, false},
      {"no port element", true, "<ShouldUpdate Value=\"1\" />", 63026, false, false},
      {"port and switch", true, PortFile("4000", "1"), 4000, true, true},
      {"port then letters", true, PortFile("65000abc", "0"), 65000, false, true},
      {"letters only", true, PortFile("abc", "0"), 63026, false, true},
      {"empty port", true, PortFile("", "0"), 63026, false, true},
      {"port 0", true, PortFile("0", "0"), 63026, false, true},
      {"port 65536", true, PortFile("65536", "0"), 63026, false, true},
      {"port wraps to 1", true, PortFile("4294967297", "0"), 1, false, true},
      {"blank before digits", true, PortFile("  8080", "0"), 8080, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    if (c.present) folder.WriteFile("Port.cfg", c.content);
    PortConfig config;
    config.Init(folder.Path());
    // True even for a missing or broken file: it tells that Init has settled the values, not that
    // the file was good.
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(config.connectionPort, c.port);
    EXPECT_EQ(config.shouldUpdate, c.update);
    EXPECT_EQ(ReadWholeFile(folder / "Port.cfg"), c.fileKept ? c.content : kDefaultFile);
  }
}

TEST(PortConfig, ShouldUpdateIsSetByAnyNonZeroNumberAndLettersFailTheLoad) {
  // " 7 days" counts as 7, as blanks before and letters after the number are ignored. Unlike a
  // port of letters, a switch without a number fails the load, yet the port of 5000 read from the
  // same file is kept.
  const struct {
    const char* value;
    bool update;
    bool loads;
  } cases[] = {{"5", true, true},     {"-1", true, true}, {"0", false, true},     {"1", true, true},
               {"yes", false, false}, {"", false, false}, {" 7 days", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    TempFolder folder;
    folder.WriteFile("Port.cfg", PortFile("5000", c.value));
    PortConfig config;
    config.Init(folder.Path());
    EXPECT_EQ(config.connectionPort, 5000);
    EXPECT_EQ(config.shouldUpdate, c.update);
    // A failed load rewrites the file with the port read and the switch off.
    EXPECT_EQ(ReadWholeFile(folder / "Port.cfg"),
              c.loads ? PortFile("5000", c.value) : PortFile("5000", "0"));
  }
}

TEST(PortConfig, LogsTheValuesAsWrittenAndAPortOutOfRange) {
  TempFolder folder;
  folder.WriteFile("Port.cfg", PortFile("70000", "2"));
  LogCapture log;
  PortConfig config;
  config.Init(folder.Path());
  EXPECT_EQ(config.connectionPort, 63026);
  const std::vector<std::string> lines = log.Messages();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("|PortConfig::Load "), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("ConnectionPort 70000 is outside 1-65535; using 63026"),
            std::string::npos);
  // The text from the file is logged, not the value in force: 70000 although 63026 is used, and 2
  // although the switch is a bool.
  EXPECT_EQ(lines[1], "Connection Port: 70000");
  EXPECT_EQ(lines[2], "Should Update: 2");
}

TEST(PortConfig, OnlyTopLevelElementsCountAndOtherNodesAreIgnored) {
  TempFolder folder;
  folder.WriteFile(
      "Port.cfg",
      "<?xml version=\"1.0\" ?>\n<!-- note -->\n<Wrapper><ConnectionPort Value=\"1\" /></Wrapper>\n"
      "<ConnectionPort Value=\"2000\" Other=\"x\" />\n<ConnectionPort Value=\"3000\" />\n"
      "<ShouldUpdate Value=\"1\" />\n");
  PortConfig config;
  EXPECT_TRUE(config.Load(folder / "Port.cfg"));
  // Not 1, which sits inside Wrapper, and not 3000: the first top-level element wins.
  EXPECT_EQ(config.connectionPort, 2000);
  EXPECT_TRUE(config.shouldUpdate);
}

TEST(PortConfig, SaveWritesBothValuesAndLoadReadsThemBack) {
  TempFolder folder;
  PortConfig config;
  config.connectionPort = 12345;
  config.shouldUpdate = true;
  ASSERT_TRUE(config.Save(folder / "Port.cfg"));
  EXPECT_EQ(ReadWholeFile(folder / "Port.cfg"), PortFile("12345", "1"));
  PortConfig read;
  EXPECT_TRUE(read.Load(folder / "Port.cfg"));
  EXPECT_EQ(read.connectionPort, 12345);
  EXPECT_TRUE(read.shouldUpdate);
  // Save does not create a missing parent folder; it reports failure.
  EXPECT_FALSE(config.Save(folder / "no-such-folder/Port.cfg"));
}

TEST(PortConfig, GettersReadTheBaseFolderOnceWhenNothingWasLoaded) {
  TempFolder folder;
  folder.WriteFile("Port.cfg", PortFile("6000", "1"));
  // Has to be in place before the first getter call, which loads from the base folder.
  ScopedBaseFolder base(folder.Path());
  PortConfig config;
  EXPECT_EQ(config.GetConnectionPort(), 6000);
  folder.WriteFile("Port.cfg", PortFile("7000", "0"));  // a later change waits for the next start
  // The first call to this getter, made after the file changed to 0, still gives the old 1: one
  // load fills both values.
  EXPECT_TRUE(config.GetShouldUpdate());
  EXPECT_EQ(config.GetConnectionPort(), 6000);
}
