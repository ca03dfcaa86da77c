// Segmentation without GL: names counted from 1 for the run, the move table, signals fired after
// the manager's lock is released, the form's rows, selection and delete, and where the form docks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "atlas/Segment.h"
#include "atlasviews/SegmentForm.h"
#include "atlasviews/SegmentInfo.h"
#include "atlasviews/SegmentManager.h"
#include "core/RandomSource.h"
#include "gui/CheckBox.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/SubView.h"
#include "gui/TextBox.h"
#include "gui/ToggleButton.h"
#include "gui/UpButton.h"
#include "support/ScopedGuiState.h"

namespace {

using SegmentList = std::vector<std::shared_ptr<Segment>>;

TEST(SegmentNames, TheFirstSegmentOfARunIsNumberOneAndNumbersNeverRepeat) {
  // A fresh process for the run's first segment: the threadsafe style re-runs this test alone.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        Segment first;
        Segment second;
        const bool named =
            first.GetName() == "SegmentedObject 1" && second.GetName() == "SegmentedObject 2";
        std::exit(named ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");

  auto a = std::make_shared<Segment>();
  const long n = std::stol(a->GetName().substr(std::string("SegmentedObject ").size()));
  a.reset();  // deleting one does not give its number back
  EXPECT_EQ(Segment().GetName(), "SegmentedObject " + std::to_string(n + 1));
}

TEST(SegmentColors, ComeFromTheProgramRandomSourceBlueFirst) {
  int next = 0;
  ProgramRandomSource() = [&next] { return 0x1100 + 0x10 * ++next; };  // low bytes 0x10, 0x20, 0x30
  Segment segment;
  ResetRandomSource();
  const Rgba expected = {0x30, 0x20, 0x10, 255};
  EXPECT_EQ(segment.Color, expected);
}

class SegmentManagerTest : public ::testing::Test {
 protected:
  SegmentManagerTest() {
    for (auto& s : abc) {
      s = std::make_shared<Segment>();
      manager.Add(s);
    }
    manager.SegmentsReordered.connect([this](std::shared_ptr<Segment>) { ++reorders; });
  }
  std::shared_ptr<Segment> A() const { return abc[0]; }
  std::shared_ptr<Segment> B() const { return abc[1]; }
  std::shared_ptr<Segment> C() const { return abc[2]; }

  SegmentManager manager;
  std::shared_ptr<Segment> abc[3];
  int reorders = 0;
};

TEST_F(SegmentManagerTest, MovesFollowTheTable) {
  struct Case {
    const char* what;
    bool up;
    int which;  // 0 A, 1 B, 2 C
    std::vector<int> order;
  };
  const Case cases[] = {
      {"MoveUp A", true, 0, {1, 0, 2}},
      {"MoveDown C", false, 2, {0, 2, 1}},
      {"MoveDown A", false, 0, {0, 1, 2}},
      {"MoveUp C", true, 2, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SegmentManager fresh;
    for (const auto& s : abc) fresh.Add(s);
    int signals = 0;
    fresh.SegmentsReordered.connect([&](std::shared_ptr<Segment> s) {
      ++signals;
      EXPECT_EQ(s, abc[c.which]) << c.what;
    });
    if (c.up)
      fresh.MoveUp(abc[c.which]);
    else
      fresh.MoveDown(abc[c.which]);
    SegmentList expected;
    for (int i : c.order) expected.push_back(abc[i]);
    EXPECT_EQ(fresh.GetSegments(), expected) << c.what;
    EXPECT_EQ(signals, 1) << c.what << ": the list is rebuilt even when nothing moved";
  }

  SegmentManager single;
  single.Add(A());
  int signals = 0;
  single.SegmentsReordered.connect([&](std::shared_ptr<Segment>) { ++signals; });
  single.MoveUp(A());
  single.MoveDown(A());
  EXPECT_EQ(signals, 0) << "a list of one: no signal";
}

TEST_F(SegmentManagerTest, SignalsFireAfterTheLockIsReleased) {
  // Another thread can read the list from inside every handler only when the lock is free.
  std::vector<bool> readable;
  const auto check = [&](std::shared_ptr<Segment>) {
    auto other = std::async(std::launch::async, [&] { return manager.GetSegments().size(); });
    readable.push_back(other.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
  };
  manager.SegmentAdded.connect(check);
  manager.SegmentsReordered.connect(check);
  manager.SegmentRemoved.connect(check);
  auto d = std::make_shared<Segment>();
  manager.Add(d);
  manager.MoveUp(A());
  manager.Remove(d);
  EXPECT_EQ(readable, std::vector<bool>({true, true, true}));
}

TEST_F(SegmentManagerTest, SelectionFollowsPositionsAndEmptyReferencesAreIgnored) {
  manager.Select(B());
  EXPECT_EQ(manager.GetSelected(), B());
  manager.Select(nullptr);
  EXPECT_EQ(manager.SelectedIndex(), -1);
  EXPECT_EQ(manager.GetSelected(), nullptr);

  int removals = 0;
  manager.SegmentRemoved.connect([&](std::shared_ptr<Segment>) { ++removals; });
  manager.Add(nullptr);
  manager.Remove(nullptr);
  EXPECT_EQ(manager.GetSegments().size(), 3u);
  manager.Remove(std::make_shared<Segment>());  // not in the list: still signalled
  EXPECT_EQ(removals, 1);
}

TEST_F(SegmentManagerTest, ActiveModeChangesNoSegment) {
  manager.Active = true;
  manager.Select(A());
  MouseEventArgs event;
  manager.OnMouse(event);
  EXPECT_EQ(manager.GetSegments(), SegmentList({A(), B(), C()}));
  EXPECT_EQ(manager.GetSelected(), A());
}

class SegmentFormTest : public ::testing::Test {
 protected:
  SegmentFormTest() { form.HookUp(manager); }
  void Press(Control& button) { form.OnChildActivated(&button); }
  // The rows' segments, in order, and which row draws the selection border.
  SegmentList RowSegments() {
    SegmentList list;
    for (const auto& row : form.Rows()) list.push_back(row->GetSegment());
    return list;
  }
  int BorderedRows() {
    form.Update();
    int n = 0;
    for (const auto& row : form.Rows()) n += row->HasBorder() ? 1 : 0;
    return n;
  }

  ScopedGuiState gui;
  ScopedMonoFonts fonts;
  std::shared_ptr<SegmentManager> manager = std::make_shared<SegmentManager>();
  SegmentForm form{nullptr, "SegmentForm", 0, 0, 400, 500};
};

TEST_F(SegmentFormTest, CreateMoveAndDeleteRebuildTheRowsAndTheSelection) {
  form.Show();
  Press(form.CreateButton());
  Press(form.CreateButton());
  Press(form.CreateButton());
  const SegmentList made = manager->GetSegments();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(RowSegments(), made);
  EXPECT_EQ(manager->GetSelected(), made[2]) << "the new segment is selected";
  EXPECT_EQ(BorderedRows(), 1);
  EXPECT_TRUE(form.Rows()[2]->HasBorder());
  EXPECT_EQ(form.Rows()[0]->NameBox().GetText(), made[0]->GetName());

  // A row's own move button fires the rebuild from inside that row's handler.
  SegmentInfo* first = form.Rows()[0].get();
  first->OnChildActivated(&first->MoveUpButton());
  EXPECT_EQ(RowSegments(), SegmentList({made[1], made[0], made[2]}));
  EXPECT_EQ(manager->GetSelected(), made[0]);
  EXPECT_EQ(BorderedRows(), 1);
  EXPECT_TRUE(form.Rows()[1]->HasBorder());

  Press(form.DeleteButton());
  EXPECT_EQ(RowSegments(), SegmentList({made[1], made[2]}));
  EXPECT_EQ(manager->GetSelected(), nullptr) << "a delete clears the selection";
  EXPECT_EQ(BorderedRows(), 0);
  Press(form.DeleteButton());  // nothing selected: nothing removed
  EXPECT_EQ(manager->GetSegments().size(), 2u);
}

TEST_F(SegmentFormTest, RowsRenameAndToggleVisibilityAndTheActiveButtonIsTheManagersMode) {
  Press(form.CreateButton());
  SegmentInfo& row = *form.Rows()[0];
  row.NameBox().SetText("Tumour");
  row.OnChildActivated(&row.NameBox());
  EXPECT_EQ(manager->GetSegments()[0]->GetName(), "Tumour");

  EXPECT_TRUE(row.VisibleButton().IsChecked());
  row.VisibleButton().SetFlag(true);  // the bound flag is Hidden
  EXPECT_TRUE(manager->GetSegments()[0]->Hidden);
  EXPECT_FALSE(row.VisibleButton().IsChecked());

  EXPECT_FALSE(form.ActiveButton().IsChecked());
  manager->Active = true;
  EXPECT_TRUE(form.ActiveButton().IsChecked());
}

// Docked at the left window edge: shown at left 0 with its content 7 pixels inside, its auto-hide
// tab beside its top corner (the tab's box at top 4, left = form width + 2), the tab as long as
// the box and the caption "Contouring" need.
TEST_F(SegmentFormTest, DocksAtTheLeftEdgeWithItsTabBesideItsTopCorner) {
  form.SetTop(60);
  form.SetLeft(35);
  form.Show();
  form.Update();
  EXPECT_EQ(form.DockSideValue(), kDockLeft);
  EXPECT_TRUE(form.AutoHide());
  EXPECT_EQ(form.GetLeft(), 0) << "snapped to the edge";
  EXPECT_EQ(form.GetTop(), 60);
  EXPECT_EQ(form.ActiveButton().GetLeft(), 7);
  EXPECT_EQ(form.ActiveButton().GetTop(), 7);
  EXPECT_EQ(form.SegmentList().Right(), form.GetWidth() - 7);

  CheckBox& box = *form.AutoHideBox();
  EXPECT_EQ(box.GetTop(), 4);
  EXPECT_EQ(box.GetLeft(), form.GetWidth() + 2);
  EXPECT_GT(form.TabLength(), box.GetWidth());
  // The tab, in the parent's space: right of the form, from its top down the tab's length.
  struct Probe {
    double x, y;
    bool inTab;
  };
  const int32_t right = form.GetWidth(), length = form.TabLength();
  const Probe probes[] = {{right + 2.0, 61, true},           {right + 2.0, 60.0 + length, true},
                          {right + 2.0, 61 + length, false}, {right + 2.0, 59, false},
                          {right - 2.0, 61, false},          {right + 40.0, 61, false}};
  for (const Probe& p : probes) {
    MouseEventArgs event;
    event.x = p.x;
    event.y = p.y;
    EXPECT_EQ(form.TabContains(event), p.inTab) << p.x << ", " << p.y;
  }
}

TEST(SegmentFormHookUp, CreateAndDeleteDoNothingBeforeTheFormHasAManager) {
  ScopedGuiState gui;
  ScopedMonoFonts fonts;
  SegmentForm form{nullptr, "SegmentForm", 0, 0, 400, 500};
  form.OnChildActivated(&form.CreateButton());
  form.OnChildActivated(&form.DeleteButton());
  EXPECT_EQ(form.Manager(), nullptr);
  EXPECT_TRUE(form.Rows().empty());
}

}  // namespace
