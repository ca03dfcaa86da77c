// What the window procedure does differently while the busy screen is up: slice keys do not step
// the half-loaded body area, and a size change is laid out when the load ends.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "gui/BusyScreen.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "viewer/shell/MainWindowProc.h"

namespace {

class BusyWindowTest : public DocumentFixture {
 protected:
  // The loading screen is shared between tests, so one left up by a test that stopped early would
  // hold back the next. This runs before the base fixture is torn down.
  ~BusyWindowTest() override {
    if (GetLoadingScreen().IsUp()) GetLoadingScreen().Finish();
  }
  // Both tables are cleared first, so no key of an earlier case stays held; 0x80 is the high bit
  // that marks a key as down.
  static void Hold(WindowState& state, std::initializer_list<int> keys) {
    state.KeyTables[0].fill(0);
    state.KeyTables[1].fill(0);
    for (const int key : keys) state.KeyState[key] = 0x80;
  }
};

}  // namespace

// keys held -> slice steps, with and without a load running
TEST_F(BusyWindowTest, SliceKeysWaitForTheLoadToEnd) {
  FakeScene& scene = InstallScene();
  scene.Open(5);
  WindowState state;
  const struct {
    std::initializer_list<int> keys;
    std::vector<std::string> moves;
  } cases[] = {{{platform::vk::kUp}, {"up"}},
               {{platform::vk::kPrior}, {"up"}},
               {{platform::vk::kDown}, {"down"}},
               {{platform::vk::kPrior, platform::vk::kNext}, {"up", "down"}},
               {{'A'}, {}}};
  // The same held keys are tried twice: the first pass shows that they do step, so an empty list
  // in the second is due to the load.
  for (const auto& c : cases) {
    Hold(state, c.keys);
    scene.Area()->moves.clear();
    StepSliceKeys(state);
    EXPECT_EQ(scene.Area()->moves, c.moves);

    scene.Area()->moves.clear();
    GetLoadingScreen().SetStatus(3, "Loading", "");
    StepSliceKeys(state);
    EXPECT_TRUE(scene.Area()->moves.empty()) << "a half-loaded area is not stepped";
    // Without this the screen would still be up for the next case, and its first pass would record
    // no steps.
    GetLoadingScreen().Finish();
  }
}

TEST_F(BusyWindowTest, ASizeChangeDuringALoadIsLaidOutWhenItEnds) {
  StartAndAccept();
  FakeScene& scene = InstallScene();
  scene.Open(5);
  SearchForm* master = TheDocumentForms().search;

  GetLoadingScreen().SetStatus(3, "Loading", "");
  Toolkit().Window.DocumentRoot = nullptr;  // as inside BusyScreen::Pump
  MainWindowProc({platform::msg::kSize, 0, platform::PackPoint(1600, 900)});
  // The root is put back before Finish, because the layout held back until then needs the
  // document.
  Toolkit().Window.DocumentRoot = document.get();
  EXPECT_EQ(Toolkit().Window.Width, 1600);
  EXPECT_NE(master->GetWidth(), 1600) << "not laid out in the middle of the load";
  // Taken after the size message and before Finish, so a difference later comes from the end of
  // the load.
  const float zoom_before = scene.Settings()->Zoom2D;

  // No second size message is sent: Finish alone brings the layout up to the 1600 already stored
  // as the window's width.
  GetLoadingScreen().Finish();
  EXPECT_EQ(master->GetWidth(), 1600);
  EXPECT_NE(scene.Settings()->Zoom2D, zoom_before) << "the view is fitted to the new size";

  MainWindowProc({platform::msg::kSize, 0, platform::PackPoint(1280, 1024)});
  EXPECT_EQ(master->GetWidth(), 1280) << "outside a load the size change is laid out at once";
}
