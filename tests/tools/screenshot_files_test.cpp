// The screenshot files without a window: shot names (time, zero-padded count, folder joins), the
// capture width, the row flip, the JPEG writer (read back with libjpeg, its failures), the series
// folder taken from the folder box, and the deletion of earlier shots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/FileHelpers.h"
#include "core/Paths.h"
#include "gui/log_tail.h"
#include "support/ScopedBaseFolder.h"
#include "support/TempFolder.h"
#include "tools/CaptureScreenshot.h"
#include "tools/DecodedJpeg.h"
#include "tools/JpegFile.h"
#include "tools/ScreenshotSeries.h"

namespace {

// 2001-09-09 01:46:40 UTC.
constexpr int64_t kBillennium = 1000000000;

TEST(ScreenshotName, TimeAndCountFollowTheFolder) {
  const struct {
    std::string folder;
    int64_t time;
    int32_t count;
    std::string expected;
  } cases[] = {
      {"/shots", kBillennium, 7, "/shots/Screen 20010909 014640 00007.jpg"},
      {"/shots", kBillennium, 0, "/shots/Screen 20010909 014640 00000.jpg"},
      {"/shots", kBillennium, 123456, "/shots/Screen 20010909 014640 123456.jpg"},
      {"/shots/", 0, 59, "/shots/Screen 19700101 000000 00059.jpg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScreenshotFileName(c.folder, c.time, c.count), c.expected) << c.count;
}

TEST(ScreenshotName, ATimeThatDoesNotConvertLeavesTheTimePartEmpty) {
  // Far beyond what a calendar year of four digits holds.
  EXPECT_EQ(ScreenshotFileName("/shots", INT64_MAX, 3), "/shots/Screen  00003.jpg");
}

TEST(ScreenshotGeometry, WidthRoundsUpToAMultipleOfFourAndRowsFlip) {
  const std::pair<int32_t, int32_t> widths[] = {
      {1022, 1024}, {1024, 1024}, {1021, 1024}, {1, 4}, {0, 0}};
  for (const auto& [client, read] : widths) EXPECT_EQ(ScreenshotWidth(client), read) << client;

  const std::vector<uint8_t> bottom_up = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(FlipRows(bottom_up, 3), (std::vector<uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
  EXPECT_EQ(FlipRows(bottom_up, 9), bottom_up);
}

// A picture with colour in both directions: red grows to the right, green downwards, a blue
// square in the top-left corner. Written and read back, each pixel lies within the JPEG's
// rounding of the original, and the first row read is the first row given.
TEST(JpegFile, WritesRowsTopFirstThatDecodeToThePicture) {
  TempFolder folder;
  constexpr int kW = 64, kH = 48;
  std::vector<uint8_t> rgb(kW * kH * 3);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &rgb[(y * kW + x) * 3];
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = (x < 16 && y < 16) ? 255 : 0;
    }
  ASSERT_TRUE(SaveJpegFile(folder / "rgb.jpg", rgb.data(), kW, kH, 3));
  const DecodedJpeg image = ReadJpeg(folder / "rgb.jpg");
  ASSERT_EQ(image.width, kW);
  ASSERT_EQ(image.height, kH);
  ASSERT_EQ(image.components, 3);
  // Colour is sampled at half resolution (the library's default), so the blue square's edge blurs
  // over a few pixels; everywhere else quality 100 keeps every pixel close.
  const auto near_edge = [](int x, int y) {
    return (std::abs(x - 16) <= 3 && y <= 19) || (std::abs(y - 16) <= 3 && x <= 19);
  };
  int worst = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 3 && !near_edge(x, y); ++c)
        worst = std::max(worst, std::abs(image.At(x, y)[c] - rgb[(y * kW + x) * 3 + c]));
  EXPECT_LE(worst, 12);
  EXPECT_GT(image.At(2, 2)[2], 200) << "the blue corner is at the top left";
  EXPECT_LT(image.At(2, kH - 3)[2], 60);

  // Fewer than three components: a grey file.
  const std::vector<uint8_t> grey(kW * kH, 200);
  ASSERT_TRUE(SaveJpegFile(folder / "grey.jpg", grey.data(), kW, kH, 1));
  const DecodedJpeg grey_image = ReadJpeg(folder / "grey.jpg");
  EXPECT_EQ(grey_image.components, 1);
  EXPECT_NEAR(grey_image.At(10, 10)[0], 200, 2);
}

TEST(JpegFile, FailuresAreReportedAsFailures) {
  TempFolder folder;
  const std::vector<uint8_t> rgb(16 * 16 * 3, 128);
  LogTail log;
  EXPECT_FALSE(SaveJpegFile(folder / "missing/shot.jpg", rgb.data(), 16, 16, 3));
  EXPECT_TRUE(log.Contains("Unable to open/save file!"));
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

  // libjpeg refuses an empty picture: the compression is abandoned, not logged, and reported.
  LogTail quiet;
  EXPECT_FALSE(SaveJpegFile(folder / "empty.jpg", rgb.data(), 0, 16, 3));
  EXPECT_EQ(quiet.Text(), "");
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.jpg")) << "no part of a file is left";
  // A device is refused, never replaced by a file of that name.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_FALSE(SaveJpegFile("/dev/full", rgb.data(), 16, 16, 3));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

// Two runs whose clock read the same second named their shots alike, and the second shot replaced
// the first. Now a taken name is passed over for the next count; the file there stays as it was.
TEST(WriteShotFile, ANameInUseTakesTheNextCount) {
  const struct {
    const char* what;
    std::vector<int32_t> taken;  // the counts whose names another run's shots have
    int32_t count;
    int32_t expected;
  } cases[] = {
      {"a free name", {}, 0, 0},
      {"the name of another run's first shot", {0}, 0, 1},
      {"a row of taken names", {3, 4, 5}, 3, 6},
      {"a taken name above the count", {1}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const int32_t count : c.taken)
      folder.WriteFile(FileNameOf(ScreenshotFileName("", kBillennium, count)), "another run's shot");
    const WrittenShot shot = WriteShotFile(folder.Path(), kBillennium, c.count, "this shot");
    EXPECT_EQ(shot.problem, "");
    EXPECT_EQ(shot.count, c.expected);
    EXPECT_EQ(shot.path, ScreenshotFileName(folder.Path(), kBillennium, c.expected));
    EXPECT_EQ(ReadWholeFile(shot.path), "this shot");
    for (const int32_t count : c.taken)
      EXPECT_EQ(ReadWholeFile(ScreenshotFileName(folder.Path(), kBillennium, count)), "another run's shot");
  }
}

TEST(SeriesFolder, TheTypedFolderIsCleanedAndARelativeOneKeptUnderTheBaseFolder) {
  TempFolder base;
  ScopedBaseFolder scoped(base.Path());
  const std::string root = BaseFolder();
  const std::pair<std::string, std::string> cases[] = {
      {"/data/shots", "/data/shots"},
      {"/data/shots//", "/data/shots"},
      {"/data\\shots\\", "/data/shots"},
      {"shots", root + "/shots"},
      {"C:\\Tarvello", root + "/C:/Tarvello"},
      {"", root},
      {"/", "/"},
      {"/data/../shots", "/data/../shots"},  // an absolute folder is the user's choice as it stands
      // A relative folder may not climb out of the base folder.
      {"../shots", ""},
      {"shots\\..\\..\\etc", ""},
      {"a/../b", ""},
  };
  for (const auto& [typed, folder] : cases) EXPECT_EQ(SeriesFolder(typed), folder) << typed;
}

// "Series" deleted every file whose name held "Screen ", a user's "My Screen notes.txt" too; now
// it deletes only the program's own shots (directly in the folder, not hidden), each one logged.
TEST(DeleteEarlierShots, RemovesOnlyTheProgramsShotsInTheFolderAndLogsEach) {
  const struct {
    const char* name;
    bool shot;
  } names[] = {
      {"Screen 20260101 000000 00000.jpg", true},
      {"Screen 20260101 000000 123456.jpg", true},  // a count beyond five digits is written whole
      {"Screen  00002.jpg", true},                  // the time did not convert
      {"My Screen notes.txt", false},
      {"Screen 20260101 000000 00000.jpg.txt", false},
      {"Screen 20260101 000000 0001.jpg", false},  // fewer than five digits
      {"Screen 2026010 000000 00001.jpg", false},
      {"Screen 20260101 000000 00001.JPG", false},
      {"Screen 20260101-000000 00001.jpg", false},
      {"screen 20260101 000000 00001.jpg", false},  // the test is case-sensitive
      {"Screenshot.jpg", false},
      {".Screen 20260101 000000 00001.jpg", false},  // hidden
  };
  for (const auto& n : names) EXPECT_EQ(IsScreenshotFileName(n.name), n.shot) << n.name;

  TempFolder folder;
  std::set<std::string> kept = {"below", "below/Screen 20260101 000000 00001.jpg",
                                "Screen 20260101 000000 00009.jpg"};
  for (const auto& n : names) {
    folder.WriteFile(n.name, "x");
    if (!n.shot) kept.insert(n.name);
  }
  folder.WriteFile("below/Screen 20260101 000000 00001.jpg", "x");
  folder.MakeFolder("Screen 20260101 000000 00009.jpg");  // a folder, not a shot
  LogTail log;
  DeleteEarlierShots(folder.Path());
  EXPECT_EQ(RelativePathsUnder(folder.Path()), kept);
  for (const auto& n : names)
    EXPECT_EQ(log.Contains("Deleted earlier shot: " + (folder / n.name)), n.shot) << n.name;
  DeleteEarlierShots(folder / "absent");  // a folder that does not exist: nothing happens
}

}  // namespace
