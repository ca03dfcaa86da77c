// How an info panel list answers the mouse: clicks by the keys held, the side boxes, hovering,
// the context menu, the wheel, the scroll offsets and the scroll position a row toggle keeps.
// The list stands at the origin; rows are 22 pixels high, the first at y 0 .. 22.
#include <gtest/gtest.h>

#include "InfoPanelFixture.h"
#include "atlasviews/StructureMenu.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "support/RecordingSceneActions.h"
#include "tools/InfoItem.h"

namespace {

class InfoListViewTest : public InfoPanelFixture {
 protected:
  InfoListViewTest() {
    scene->SetActions(&actions);
    list.SetScene(scene);
    bar.SetPosition(0.0f);
    list.SetScrollBars(&bar, nullptr);
    list.Initialize(kArea);
    list.Update();
  }
  ~InfoListViewTest() override {
    scene->SetActions(nullptr);
    HoldKey(platform::vk::kShift, false), HoldKey(platform::vk::kControl, false);
  }

  static void HoldKey(int key, bool held) { Toolkit().Window.KeyState[key] = held ? 0x80 : 0; }
  static MouseEventArgs At(double x, double y) {
    MouseEventArgs event;
    event.x = x, event.y = y;
    return event;
  }
  void ClickAt(double x, double y) {
    MouseEventArgs event = At(x, y);
    list.OnLeftClick(event);
    list.Update();
  }
  std::vector<std::string> Rows() const { return ShownRows(*list.CurrentRoot()); }

  RecordingSceneActions actions;
  Slider bar{nullptr, "VerticalScrollbar", 0, 300, 16, 220, false};
  InfoControl list{nullptr, "InfoList", 0, 0, 300, 220};
};

TEST_F(InfoListViewTest, AClickActsByTheKeysHeld) {
  ClickAt(100, 5);  // Organs, no key: opens
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Organs", "Liver", "Kidneys", "Vessels"}));
  EXPECT_TRUE(Logged("Info Item: Info Item Clicked (Text=Organs, Shift=0)"));

  ClickAt(100, 27);  // Liver, no key, no children: nothing
  EXPECT_FALSE(Find(list.CurrentRoot(), "Liver")->Expanded());

  HoldKey(platform::vk::kShift, true);
  ClickAt(100, 27);  // Liver with Shift: the flag flips, the rows drawn stay
  HoldKey(platform::vk::kShift, false);
  EXPECT_TRUE(Find(list.CurrentRoot(), "Liver")->Expanded());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Organs", "Liver", "Kidneys", "Vessels"}));

  HoldKey(platform::vk::kControl, true);
  ClickAt(100, 49);  // Kidneys with Ctrl: its page, not opened
  HoldKey(platform::vk::kControl, false);
  EXPECT_EQ(actions.openedPages, std::vector<int32_t>{5005102});
  EXPECT_TRUE(Logged("Info Item: Info Item Clicked - URL=5005102"));
  EXPECT_FALSE(Find(list.CurrentRoot(), "Kidneys")->Expanded());

  ClickAt(400, 5);    // beside the list: nothing
  ClickAt(100, 150);  // below the last row: nothing
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Organs", "Liver", "Kidneys", "Vessels"}));
}

TEST_F(InfoListViewTest, TheSideBoxesOfARowTakeTheirClicks) {
  ClickAt(30, 5);  // Organs' right box
  EXPECT_EQ(Sides(5005100), "-R");
  for (int32_t uid : {5005101, 5005103, 5005104}) EXPECT_EQ(Sides(uid), "-R") << uid;
  EXPECT_FALSE(Find(list.CurrentRoot(), "Organs")->Expanded()) << "the box took the click";
  ClickAt(5, 27);  // Vessels' left box
  EXPECT_EQ(Sides(5005201), "L-");

  list.SwapSides();
  ClickAt(30, 27);  // the left box now stands on the right
  EXPECT_EQ(Sides(5005201), "--");
}

TEST_F(InfoListViewTest, HoveringAGroupHighlightsEverythingBelowIt) {
  const std::vector<std::string>& names = actions.namesGiven;
  list.ExpandToLevel(1);
  list.Update();
  MouseEventArgs over_kidneys = At(100, 49);
  list.OnMouseMove(over_kidneys);
  EXPECT_TRUE(over_kidneys.handled);
  for (int32_t uid : {5005102, 5005103, 5005104}) EXPECT_TRUE(State(uid)->Highlighted) << uid;
  EXPECT_FALSE(State(5005101)->Highlighted);

  MouseEventArgs below_rows = At(100, 200);
  list.OnMouseMove(below_rows);
  EXPECT_FALSE(below_rows.handled);
  for (int32_t uid : {5005102, 5005103, 5005104}) EXPECT_FALSE(State(uid)->Highlighted) << uid;
  EXPECT_EQ(names, (std::vector<std::string>{"|Kidneys", "|"}));
}

TEST_F(InfoListViewTest, ARightClickOpensTheStructureMenuForTheRow) {
  MouseEventArgs event = At(100, 27);
  list.OnRightClick(event);
  EXPECT_TRUE(event.handled);
  EXPECT_EQ(StructureMenuTarget(), State(5005200));
  EXPECT_TRUE(Logged("Info Item: Info Item Right Clicked (Text=Vessels)"));
}

TEST_F(InfoListViewTest, TheReleaseEndingADragOverARowClicksIt) {
  MouseEventArgs release = At(100, 5);
  release.leftDown = false;
  release.dragEnded = true;
  list.OnLeftDrag(release);
  EXPECT_TRUE(Find(list.CurrentRoot(), "Organs")->Expanded());
  MouseEventArgs held = At(100, 5);
  held.leftDown = true;
  list.OnLeftDrag(held);
  EXPECT_TRUE(Find(list.CurrentRoot(), "Organs")->Expanded()) << "a drag step is not a click";
}

class ShortInfoListTest : public InfoListViewTest {
 protected:
  // Three rows visible (44 / 22 + 1).
  ShortInfoListTest() {
    list.SetHeight(44);
    list.ExpandToLevel(2);
    list.Update();
  }
};

TEST_F(ShortInfoListTest, TheWheelScrollsFiveRowsOrOneWithShift) {
  // Root and seven rows: 8 rows, 3 visible, 5 hidden.
  ASSERT_EQ(list.TotalRows(), 8);
  ASSERT_EQ(list.VisibleRows(), 3);
  const struct {
    double wheel;
    bool shift;
    float position;
  } steps[] = {{-1, true, 0.2f}, {-1, false, 1.0f}, {1, true, 0.8f}, {1, false, 0.0f}};
  for (const auto& step : steps) {
    HoldKey(platform::vk::kShift, step.shift);
    MouseEventArgs wheel = At(100, 5);
    wheel.wheel = step.wheel;
    list.OnMouseWheel(wheel);
    EXPECT_TRUE(wheel.handled);
    EXPECT_NEAR(bar.GetPosition(), step.position, 1e-5) << step.wheel << " " << step.shift;
  }
}

TEST_F(ShortInfoListTest, TheOffsetsFollowTheBarsWhileTheContentDoesNotFit) {
  bar.SetPosition(0.5f);
  EXPECT_EQ(list.VerticalOffset(), 55);  // floor(5 rows x 22 x 0.5)
  bar.SetPosition(0.005f);
  EXPECT_EQ(list.VerticalOffset(), 0);
  bar.SetPosition(0.5f);
  list.ExpandToLevel(0);
  list.Update();
  EXPECT_EQ(list.VerticalOffset(), 0) << "everything fits";
  EXPECT_EQ(bar.GetPosition(), 0.0f);
}

TEST_F(ShortInfoListTest, OpeningARowKeepsThePartOfTheTreeInView) {
  list.ExpandToLevel(1);  // root, Organs, Liver, Kidneys, Vessels, Aorta: 3 hidden
  list.Update();
  bar.SetPosition(0.5f);  // offset 33: Kidneys (content 44 .. 66) at list y 11 .. 33
  ClickAt(100, 20);
  EXPECT_TRUE(Find(list.CurrentRoot(), "Kidneys")->Expanded());
  EXPECT_NEAR(bar.GetPosition(), 0.5f * 3 / 5, 1e-5);  // 5 hidden now
}

}  // namespace

// The program reads the trees (at the case's start) before it hands the lists the scene: every row
// kept no scene, so a right click on a row opened no menu and logged nothing, and hovering a row
// highlighted nothing. A row acts on its list's scene, whenever the list was given it.
TEST_F(InfoListViewTest, RowsReadBeforeTheListHadTheSceneAnswerThePointer) {
  InfoControl late{nullptr, "InfoList", 0, 0, 300, 220};
  late.Initialize(kArea);
  late.SetScene(scene);
  late.Update();

  MouseEventArgs right = At(100, 27);
  late.OnRightClick(right);
  EXPECT_EQ(StructureMenuTarget(), State(5005200)) << "the menu opens for the row's structure";
  EXPECT_TRUE(Logged("Info Item: Info Item Right Clicked (Text=Vessels)"));

  late.ExpandToLevel(1);
  late.Update();
  MouseEventArgs over_kidneys = At(100, 49);
  late.OnMouseMove(over_kidneys);
  for (int32_t uid : {5005102, 5005103, 5005104}) EXPECT_TRUE(State(uid)->Highlighted) << uid;
}
