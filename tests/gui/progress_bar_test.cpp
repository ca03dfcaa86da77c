// The progress form: its size and bar, showing in front, stripe phases with a fake clock, the
// stripe's pieces, widening for a message (also around the window width, and with a window of no
// width), and messages set from a worker thread while the GUI thread updates.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/ProgressBarControl.h"
#include "gui/ProgressBarForm.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "platform/Clock.h"
#include "support/ScopedGuiState.h"

namespace progress_bar_test {

namespace {

constexpr int kLine = ScopedMonoFonts::kLine;
constexpr int kChar = ScopedMonoFonts::kChar;

class ProgressBarTest : public testing::Test {
 protected:
  ScopedMonoFonts font_;
  Control root_{nullptr, "Document", 0, 0, 800, 600};
  ScopedGuiState gui_{&root_, 800, 600};
};

// A fake clock far past every reading an earlier test left behind: the first update then takes
// the shared step reading to now, whatever happened before.
class SyncedClock {
 public:
  explicit SyncedClock(ProgressBarForm& form) : clock_(NextStart()) { form.Update(); }
  void Advance(int64_t ms) { clock_.Advance(ms); }

 private:
  static int64_t NextStart() {
    static int64_t start = int64_t{1} << 40;
    return start += int64_t{1} << 30;
  }
  platform::ScopedFakeClock clock_;
};

TEST_F(ProgressBarTest, TheFormHoldsTheBarUnderItsTitleAndStartShowsItInFront) {
  ProgressBarForm form(&root_, "ProgressBarForm", 100, 100);
  Form other(&root_, "Other", 0, 0, 100, 100, false);
  other.Show();
  EXPECT_EQ(form.Text(), "Loading, Please Wait...");
  EXPECT_EQ(form.GetWidth(), 300);
  EXPECT_EQ(form.GetHeight(), 2 * kLine + 50);
  EXPECT_TRUE(form.IsHidden());
  ProgressBarControl* bar = form.Bar();
  EXPECT_EQ(bar->Name(), "Progress");
  EXPECT_EQ(bar->GetParent(), &form);
  EXPECT_EQ(bar->GetTop(), 10 + 24);
  EXPECT_EQ(bar->GetLeft(), 10);
  EXPECT_EQ(bar->GetWidth(), 300 - 20);

  form.Start(0);
  EXPECT_FALSE(form.IsHidden());
  EXPECT_EQ(root_.Children()[0], &form);
  other.BringToFront();
  root_.Update();  // every frame while visible it comes back to the front
  EXPECT_EQ(root_.Children()[0], &form);
}

TEST_F(ProgressBarTest, TheStripeStepsAtMostOncePerUpdateAndOnlyAfterMoreThanTenMilliseconds) {
  ProgressBarForm form(&root_, "ProgressBarForm", 100, 100);
  form.Start(0);
  SyncedClock clock(form);
  const int start = form.Bar()->Phase();
  const int expected[] = {0, 0, 1, 1, 1, 2};
  const int64_t advances[] = {0, 10, 1, 0, 5, 6};  // 10 is not enough; 11 is
  for (size_t i = 0; i < 6; ++i) {
    clock.Advance(advances[i]);
    form.Update();
    EXPECT_EQ(form.Bar()->Phase(), (start + expected[i]) % 100) << "update " << i;
  }
  clock.Advance(1000);  // a long pause still moves one step per frame
  form.Update();
  EXPECT_EQ(form.Bar()->Phase(), (start + 3) % 100);

  form.Hide();  // a hidden form is not updated
  clock.Advance(1000);
  form.Update();
  EXPECT_EQ(form.Bar()->Phase(), (start + 3) % 100);

  form.Start(5);  // value 0 short of a total of 5: no activity shown
  clock.Advance(1000);
  form.Update();
  EXPECT_EQ(form.Bar()->Phase(), (start + 3) % 100);
}

TEST_F(ProgressBarTest, TheStripePhaseWrapsAfterAHundredSteps) {
  ProgressBarForm form(&root_, "ProgressBarForm", 100, 100);
  form.Start(0);
  SyncedClock clock(form);
  const int start = form.Bar()->Phase();
  for (int i = 0; i < 100; ++i) {
    clock.Advance(11);
    form.Update();
  }
  EXPECT_EQ(form.Bar()->Phase(), start);
}

TEST(ProgressStripe, AQuarterOfTheBarWrappingAroundAfterPhaseSeventyFive) {
  struct Case {
    int phase;
    std::vector<std::pair<double, double>> pieces;
  };
  const Case cases[] = {
      {0, {{0, 50}}},
      {1, {{2, 52}}},
      {75, {{150, 200}}},
      {76, {{0, 2}, {152, 200}}},
      {80, {{0, 10}, {160, 200}}},
      {99, {{0, 48}, {198, 200}}},
  };
  for (const Case& c : cases) {
    const std::vector<StripePiece> pieces = ProgressStripe(c.phase, 200);
    ASSERT_EQ(pieces.size(), c.pieces.size()) << "phase " << c.phase;
    for (size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_NEAR(pieces[i].x0, c.pieces[i].first, 1e-9) << "phase " << c.phase;
      EXPECT_NEAR(pieces[i].x1, c.pieces[i].second, 1e-9) << "phase " << c.phase;
    }
  }
}

TEST_F(ProgressBarTest, AMessageThatDoesNotFitWidensTheForm) {
  struct Case {
    int letters;
    int windowWidth;
    int width;
  };
  const Case cases[] = {
      {30, 800, 300},              // 240 + 20 fits in 300
      {35, 800, 300},              // 280: exactly the room
      {36, 800, 36 * 8 + 20},      // 288 > 280: message + 20
      {120, 800, (960 + 20) % 800},  // wider than the window: wraps around
      // A window of no width: no division by 0 (the layout then caps the form at the window).
      {40, 0, 0},
  };
  for (const Case& c : cases) {
    Toolkit().Window.Width = c.windowWidth;
    ProgressBarForm form(&root_, "ProgressBarForm", 100, 100);
    form.SetMessage(std::string(static_cast<size_t>(c.letters), 'm'));
    EXPECT_EQ(form.GetWidth(), c.width) << c.letters << " letters";
    EXPECT_EQ(form.Bar()->Message().size(), static_cast<size_t>(c.letters));
  }
}

TEST_F(ProgressBarTest, AWorkerSetsMessagesWhileTheGuiThreadUpdates) {
  ProgressBarForm form(&root_, "FileProgressBarForm", 100, 100);
  form.Start(0);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) form.SetMessage(i % 2 ? "Loading Fixed" : "Registering Translation, step " + std::to_string(i));
    done = true;
  });
  while (!done) {
    ScopedLock tree(Toolkit().GuiTreeLock);  // as the document's update pass does
    root_.Update();
  }
  worker.join();
  EXPECT_EQ(form.Bar()->Message(), "Loading Fixed");
  EXPECT_GE(form.GetWidth(), Toolkit().DefaultFont->TextWidth("Registering Translation, step 198") + 20);
}

}  // namespace

}  // namespace progress_bar_test
