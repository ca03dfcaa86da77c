// Screenshots of a real frame: a single shot decodes to the frame's pixels (top row first) and
// lands in the base folder without a folder; the screenshot form's series over the generated area
// 5 name and count their files, clear the earlier shots first and leave the 3D rotation at 354.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "atlas/BodyArea.h"
#include "core/FileHelpers.h"
#include "core/StringHelpers.h"
#include "gui/Button.h"
#include "gui/log_tail.h"
#include "gui/TextBox.h"
#include "gui/ToggleButton.h"
#include "tools/CaptureScreenshot.h"
#include "tools/DecodedJpeg.h"
#include "tools/ScreenshotForm.h"
#include "support/SmallFileSystem.h"
#include "tools/gl/AreaFiveScene.h"

namespace {

// The names of the files in the folder.
std::set<std::string> FileNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The shot numbers (the last five digits before ".jpg") of the shots among the names.
std::set<int> ShotNumbers(const std::set<std::string>& names) {
  std::set<int> numbers;
  for (const std::string& name : names)
    if (name.rfind("Screen ", 0) == 0 && name.size() > 9)
      numbers.insert(ToInt(name.substr(name.size() - 9, 5)));
  return numbers;
}

class SingleScreenshot : public GLTestFixture {
 protected:
  void TearDown() override {
    ScreenshotCounter() = 0;
    GLTestFixture::TearDown();
  }
  // Four coloured quadrants, a white bar across the top rows.
  static void DrawQuadrants() {
    const struct {
      int x, y;
      uint8_t r, g, b;
    } quads[] = {{0, 0, 255, 0, 0},
                 {kWidth / 2, 0, 0, 255, 0},
                 {0, kHeight / 2, 0, 0, 255},
                 {kWidth / 2, kHeight / 2, 255, 255, 0}};
    glBegin(GL_QUADS);
    for (const auto& q : quads) {
      glColor3ub(q.r, q.g, q.b);
      glVertex2i(q.x, q.y);
      glVertex2i(q.x + kWidth / 2, q.y);
      glVertex2i(q.x + kWidth / 2, q.y + kHeight / 2);
      glVertex2i(q.x, q.y + kHeight / 2);
    }
    glColor3ub(255, 255, 255);
    glVertex2i(0, 0);
    glVertex2i(kWidth, 0);
    glVertex2i(kWidth, 8);
    glVertex2i(0, 8);
    glEnd();
  }
  TempFolder folder_;
};

TEST_F(SingleScreenshot, TheJpegHoldsTheFrameTopRowFirst) {
  ScreenshotCounter() = 7;
  int32_t after = 0;
  RenderFrame([&] {
    DrawQuadrants();
    after = CaptureScreenshot(folder_.Path().c_str());
  });
  EXPECT_EQ(after, 8);
  const std::set<std::string> names = FileNames(folder_.Path());
  ASSERT_EQ(names.size(), 1u);
  const std::string name = *names.begin();
  EXPECT_EQ(name.substr(0, 7), "Screen ");
  EXPECT_EQ(name.substr(name.size() - 10), " 00007.jpg") << name;
  EXPECT_EQ(name.size(), std::string("Screen 20260101 000000 00007.jpg").size()) << name;

  const DecodedJpeg image = ReadJpeg(folder_ / name);
  ASSERT_EQ(image.width, kWidth);
  ASSERT_EQ(image.height, kHeight);
  ASSERT_EQ(image.components, 3);
  // Every fourth pixel in both directions against the frame, away from the colour edges, where the
  // JPEG's blocks blur within a few pixels.
  int compared = 0, off = 0;
  for (int y = 2; y < kHeight; y += 4)
    for (int x = 2; x < kWidth; x += 4) {
      if (std::abs(x - kWidth / 2) < 4 || std::abs(y - kHeight / 2) < 4 || std::abs(y - 8) < 4)
        continue;
      const ColorRGBA frame = PixelAt(x, y);
      const uint8_t* shot = image.At(x, y);
      ++compared;
      off += std::abs(shot[0] - frame.r) > 10 || std::abs(shot[1] - frame.g) > 10 ||
             std::abs(shot[2] - frame.b) > 10;
    }
  EXPECT_GT(compared, 3000);
  EXPECT_EQ(off, 0);
  EXPECT_GT(image.At(kWidth / 4, 2)[2], 200) << "the white bar is the first row";
  EXPECT_GT(image.At(kWidth / 4, kHeight - 3)[2], 200) << "blue at the bottom left";
  EXPECT_LT(image.At(kWidth / 4, kHeight - 3)[0], 40);
}

TEST_F(SingleScreenshot, WithoutAFolderTheShotGoesIntoTheBaseFolder) {
  ScopedBaseFolder base(folder_.Path());
  RenderFrame([&] {
    DrawQuadrants();
    CaptureScreenshot(nullptr);
  });
  const std::set<std::string> names = FileNames(folder_.Path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(ShotNumbers(names), (std::set<int>{0}));
  EXPECT_EQ(ReadJpeg(folder_ / *names.begin()).width, kWidth);
}

// A shot on a full disk left a cut or empty JPEG and said nothing. Now no file is left and the
// failure is told, with the file and the reason; the count moves on as for any shot.
TEST_F(SingleScreenshot, AShotThatCannotBeSavedLeavesNoFileAndIsTold) {
  SmallFileSystem disk(64);
  VEXA_SKIP_UNLESS_MOUNTED(disk);
  disk.Fill();
  const LogTail log;
  int32_t after = 0;
  RenderFrame([&] {
    DrawQuadrants();
    after = CaptureScreenshot(disk.Path().c_str());
  });
  EXPECT_EQ(after, 1);
  EXPECT_EQ(FileNames(disk.Path()), std::set<std::string>{"filler"});
  EXPECT_TRUE(log.Contains("The screenshot could not be saved: " + disk.Path() + "/Screen "))
      << log.Text();
  EXPECT_TRUE(log.Contains(" 00000.jpg: no space left on device.")) << log.Text();
}

// The series through the form as the user runs them: a folder, a choice, "Series".
class ScreenshotSeriesRender : public AreaFiveScene {
 protected:
  void SetUp() override {
    AreaFiveScene::SetUp();
    if (HasFatalFailure()) return;
    Settings().Enabled2D = true;
    Settings().Enabled3D = true;
    form_ = std::make_unique<ScreenshotForm>(&root_, "ScreenShotForm", 10, 10, 50, 50, false);
    form_->SetScene(dazo_.get());
    form_->SetRenderNow(
        [this](const std::function<void()>& beforeSwap) { DrawFrame({}, beforeSwap); });
    form_->FolderBox().SetText(shots_.Path());
    form_->OnUpdate();  // the first update chooses "2D"
    shots_.WriteFile("Screen 20000101 000000 00099.jpg", "old");
  }
  void TearDown() override {
    form_.reset();
    ScreenshotCounter() = 0;
    AreaFiveScene::TearDown();
  }
  TempFolder shots_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  std::unique_ptr<ScreenshotForm> form_;
};

// A folder that does not exist yet is made by the series rather than failing every shot.
TEST_F(ScreenshotSeriesRender, TheRotationSeriesTakesSixtyTurnsOfSixDegrees) {
  const std::string folder = shots_ / "new/deeper";
  form_->FolderBox().SetText(folder);
  form_->RotationToggle().Click();
  form_->SeriesButton().Click();
  const std::set<std::string> names = FileNames(folder);
  std::set<int> expected;
  for (int i = 0; i < 60; ++i) expected.insert(i);
  EXPECT_EQ(names.size(), 60u);
  EXPECT_EQ(ShotNumbers(names), expected);
  EXPECT_EQ(ScreenshotCounter(), 60);
  EXPECT_DOUBLE_EQ(Settings().Rotate3DHorizontalDegrees, 354);
  KeepFrame();
  // The shots differ as the view turns: the first and the fifteenth (90 degrees) are not the same
  // file.
  std::string first, quarter;
  for (const std::string& name : names) {
    if (name.find(" 00000.jpg") != std::string::npos) first = ReadWholeFile(folder + "/" + name);
    if (name.find(" 00015.jpg") != std::string::npos) quarter = ReadWholeFile(folder + "/" + name);
  }
  EXPECT_NE(first, quarter);
}

// One shot per slice, from the last slice down to the first, after the earlier shot was deleted;
// the view stands on the first slice.
TEST_F(ScreenshotSeriesRender, TheSliceSeriesTakesEverySliceFromTheLastDown) {
  const size_t slices = Area().SliceRecords.size();
  ASSERT_GT(slices, 2u);
  form_->SeriesButton().Click();
  const std::set<std::string> names = FileNames(shots_.Path());
  ASSERT_EQ(names.size(), slices) << "the earlier shot is gone";
  EXPECT_EQ(ScreenshotCounter(), static_cast<int32_t>(slices));
  EXPECT_EQ(*ShotNumbers(names).rbegin(), static_cast<int>(slices) - 1);
  EXPECT_EQ(Area().CurrentSliceNumber(), Area().FirstSliceNumber());
  KeepFrame();
}

}  // namespace
