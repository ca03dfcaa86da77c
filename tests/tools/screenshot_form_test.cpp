// The screenshot form without a window: its controls and their order, the toggles that keep
// exactly one series chosen, the folder box that "Series" and "Movie" insist on, the picked
// folder arriving from the picker's thread, and "Series" without a scene (the earlier shots go,
// nothing is taken). Window 800 x 600; DefaultFont DejaVu Sans Mono.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "atlasviews/Scene.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/MessageBoxForm.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/TextBox.h"
#include "gui/ToggleButton.h"
#include "platform/FileChooser.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "tools/CaptureScreenshot.h"
#include "tools/SceneWithSettings.h"
#include "tools/ScreenshotForm.h"

namespace screenshot_form_test {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class ScreenshotFormTest : public testing::Test {
 protected:
  ScreenshotFormTest() { TheMessageBox() = &box_; }
  ~ScreenshotFormTest() override { TheMessageBox() = nullptr; }

  // Each frame runs the form's update as the update pass does.
  void Frame() { form_.OnUpdate(); }
  std::vector<bool> Toggles() {
    return {form_.SliceToggle().IsChecked(), form_.RotationToggle().IsChecked()};
  }

  TempFolder base_;
  ScopedBaseFolder scopedBase_{base_.Path()};
  ScopedMonoFonts font_;
  ScopedFakeSpeech speech_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  MessageBoxForm box_{&root_, "MessageBox", kHeight / 4, kWidth / 4, kWidth / 2, kHeight / 2};
  ScreenshotForm form_{&root_, "ScreenShotForm", 400, 400, 50, 50, false};
};

TEST_F(ScreenshotFormTest, HoldsItsControlsInOrderLaidOutInTwoRows) {
  std::vector<std::string> names;
  for (Control* child : form_.Children()) names.push_back(child->Name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"LabelFilename", "TextFilename", "ButtonBrowse", "Toggle2D",
                                      "Toggle3D", "ButtonSeries", "ButtonMovie"}));
  EXPECT_TRUE(form_.IsHidden());
  EXPECT_EQ(form_.CloseBox(), nullptr);
  EXPECT_EQ(form_.FolderBox().GetWidth(), 250);
  EXPECT_EQ(form_.FolderBox().GetText(), base_.Path() + "/Screenshots");
  // The folder row left to right; the choice row below it, ending at the folder row's right edge.
  EXPECT_LT(form_.Children()[0]->Right(), form_.FolderBox().GetLeft());
  EXPECT_LT(form_.FolderBox().Right(), form_.BrowseButton().GetLeft());
  EXPECT_GT(form_.SliceToggle().GetTop(), form_.FolderBox().Bottom());
  EXPECT_LT(form_.SliceToggle().Right(), form_.RotationToggle().GetLeft());
  EXPECT_LT(form_.SeriesButton().Right(), form_.MovieButton().GetLeft());
  EXPECT_EQ(form_.MovieButton().Right(), form_.BrowseButton().Right());
}

// clicks after the first update -> (2D, 3D)
//   none          -> on, off   (the first update chooses 2D)
//   3D            -> off, on
//   3D 3D         -> on, off   (clicking the chosen one switches to the other)
//   3D 2D         -> on, off
//   2D            -> off, on
TEST_F(ScreenshotFormTest, ExactlyOneSeriesIsChosen) {
  Frame();
  EXPECT_EQ(Toggles(), (std::vector<bool>{true, false}));
  form_.RotationToggle().Click();
  EXPECT_EQ(Toggles(), (std::vector<bool>{false, true}));
  form_.RotationToggle().Click();
  EXPECT_EQ(Toggles(), (std::vector<bool>{true, false}));
  form_.RotationToggle().Click();
  form_.SliceToggle().Click();
  EXPECT_EQ(Toggles(), (std::vector<bool>{true, false}));
  form_.SliceToggle().Click();
  Frame();
  EXPECT_EQ(Toggles(), (std::vector<bool>{false, true}));
}

// An empty box, or a relative folder that would climb out of the base folder, is no folder.
TEST_F(ScreenshotFormTest, SeriesAndMovieAskForAFolderWhenTheBoxHoldsNone) {
  Frame();
  base_.WriteFile("Screen 20260101 000000 00001.jpg", "x");  // beside the base folder's "shots"
  const std::pair<Button*, std::string> cases[] = {{&form_.SeriesButton(), ""},
                                                   {&form_.MovieButton(), ""},
                                                   {&form_.SeriesButton(), "shots/.."},
                                                   {&form_.MovieButton(), "../elsewhere"}};
  for (const auto& [button, typed] : cases) {
    form_.FolderBox().SetText(typed);
    box_.Hide();
    button->Click();
    EXPECT_FALSE(box_.IsHidden()) << button->Name() << " \"" << typed << '"';
    EXPECT_EQ(box_.Text(), "Error");
    EXPECT_EQ(box_.MessageLabel()->Text(),
              "Please input a folder name for the shot(s) to be stored in.");
  }
  EXPECT_TRUE(std::filesystem::exists(base_ / "Screen 20260101 000000 00001.jpg"))
      << "nothing was deleted";
  // With a folder, "Movie" does nothing at all.
  form_.FolderBox().SetText(base_ / "movie");
  box_.Hide();
  form_.MovieButton().Click();
  EXPECT_TRUE(box_.IsHidden());
  EXPECT_FALSE(std::filesystem::exists(base_ / "movie"));
}

TEST_F(ScreenshotFormTest, AFolderPickedOnAnotherThreadFillsTheBoxAndFreesBrowse) {
  form_.BrowseButton().Disable();
  std::thread picker([this] { form_.OnFolderChosen("/srv/shots"); });
  picker.join();
  EXPECT_EQ(form_.FolderBox().GetText(), "/srv/shots");
  EXPECT_FALSE(form_.BrowseButton().IsDisabled());
  EXPECT_EQ(root_.Children().front(), &form_) << "the form comes to the front";
}

// A folder chooser that holds its answer until the test releases it, counting the pickers opened.
class HeldChooser {
 public:
  explicit HeldChooser(std::string folder) : folder_(std::move(folder)) {
    platform::SetFileChooserBackend([this](const platform::ChooserRequest&) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++opened_;
      released_.wait(lock, [this] { return release_; });
      return platform::ChooserAnswer{platform::ChooserOutcome::kChosen, folder_};
    });
  }
  ~HeldChooser() { platform::SetFileChooserBackend(nullptr); }
  void Release() {
    std::lock_guard<std::mutex> guard(mutex_);
    release_ = true;
    released_.notify_all();
  }
  int Opened() {
    std::lock_guard<std::mutex> guard(mutex_);
    return opened_;
  }

 private:
  std::string folder_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool release_ = false;
  int opened_ = 0;
};

// One picker at a time: from the click on, "Browse..." stays disabled and a second click opens
// nothing, until the picker's thread has delivered the folder.
TEST_F(ScreenshotFormTest, BrowseOpensOnePickerAndComesBackWithItsFolder) {
  HeldChooser chooser("/srv/picked");
  form_.BrowseButton().Click();
  EXPECT_TRUE(form_.BrowseButton().IsDisabled());
  Frame();
  EXPECT_TRUE(form_.BrowseButton().IsDisabled()) << "still open, however soon the update comes";
  form_.OnChildActivated(&form_.BrowseButton());  // a second request while it is open
  chooser.Release();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (form_.Browsing() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_FALSE(form_.Browsing());
  EXPECT_EQ(chooser.Opened(), 1);
  EXPECT_EQ(form_.FolderBox().GetText(), "/srv/picked");
  Frame();
  EXPECT_FALSE(form_.BrowseButton().IsDisabled());
}

// Without a scene, "Series" has still cleared the earlier shots, takes none and leaves the counter.
// The user's own files stay, also one whose name holds "Screen ".
TEST_F(ScreenshotFormTest, SeriesWithoutASceneOnlyDeletesTheEarlierShots) {
  form_.SetScene(nullptr);
  base_.WriteFile("shots/Screen 20260101 000000 00003.jpg", "x");
  base_.WriteFile("shots/Screen 20260102 101010 00004.jpg", "x");
  base_.WriteFile("shots/notes.txt", "x");
  base_.WriteFile("shots/My Screen notes.txt", "x");
  ScreenshotCounter() = 5;
  int frames = 0;
  form_.SetRenderNow([&](const std::function<void()>&) { ++frames; });
  form_.FolderBox().SetText("shots");  // relative: under the base folder
  Frame();
  form_.SeriesButton().Click();
  EXPECT_EQ(RelativePathsUnder(base_ / "shots"),
            (std::set<std::string>{"notes.txt", "My Screen notes.txt"}));
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(ScreenshotCounter(), 5);
  ScreenshotCounter() = 0;
}

// Regression: the walk from the last slice down to the first never met a first slice in an area
// without slices and drew frames for ever. Now such a series draws its frames and takes no shot.
TEST_F(ScreenshotFormTest, ASliceSeriesOverAnAreaWithoutSlicesEnds) {
  SceneWithSettings scene;
  scene.OpenAreaWithoutSlices();
  form_.SetScene(&scene);
  int frames = 0, shots = 0;
  form_.SetRenderNow([&](const std::function<void()>& beforeSwap) {
    // A walk that never ends is stopped here and reported by the test framework.
    if (++frames > 10) throw std::runtime_error("the series does not end");
    shots += beforeSwap != nullptr;
  });
  form_.FolderBox().SetText("shots");
  Frame();
  form_.SeriesButton().Click();
  EXPECT_EQ(shots, 0);
  EXPECT_EQ(frames, 3) << "the first frame, the frame at the last slice, the closing frame";
  EXPECT_EQ(ScreenshotCounter(), 0);
}

}  // namespace

}  // namespace screenshot_form_test
