// Check boxes and check-box groups: what a click flips and reports, the pressed look, groups as
// radio buttons, and the XML state.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/CheckBox.h"
#include "gui/CheckBoxGroup.h"
#include "gui/ChildActivationLog.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace check_box_test {

namespace {

// The form fills the window from its origin; boxes are 12 x 12 in line style.
struct Scene {
  Scene() : state(&form) {}
  CheckBox* Add(const std::string& name, int top, int left, bool* flag = nullptr, bool invert = false) {
    boxes.push_back(std::make_unique<CheckBox>(&form, name, top, left, flag, invert, false));
    form.AddChild(boxes.back().get());
    return boxes.back().get();
  }
  ChildActivationLog form;
  std::vector<std::unique_ptr<CheckBox>> boxes;
  ScopedGuiState state;
  ScriptedInput input;
};

TEST(CheckBox, ClickFlipsTheBoundFlagFiresTheSignalThenTellsTheForm) {
  Scene scene;
  bool hidden = false;
  CheckBox* box = scene.Add("Visible", 100, 100, &hidden, true);
  EXPECT_TRUE(box->IsChecked());  // inverted: checked while the flag is false

  std::vector<std::string> order;
  // The signal fires before the form hears of the click.
  box->clicked.connect([&](Control* sender) {
    order.push_back(sender->Name() + " after " + std::to_string(scene.form.reports.size()) + " reports");
  });
  scene.input.LeftClickAt(106, 106);
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_EQ(order, std::vector<std::string>{"Visible after 0 reports"});
  EXPECT_EQ(scene.form.Names(), "Visible");

  scene.input.LeftClickAt(106, 106);
  EXPECT_FALSE(hidden);
  EXPECT_EQ(order.size(), 2u);
}

TEST(CheckBox, OwnFlagAndRebinding) {
  Scene scene;
  bool outside = true;
  CheckBox* box = scene.Add("Own", 100, 100, &outside, true);
  box->BindToOwnValue();
  EXPECT_FALSE(box->IsChecked());  // its own flag, not inverted
  scene.input.LeftClickAt(106, 106);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_TRUE(outside);  // the owner's flag is no longer touched
}

TEST(CheckBox, PressedLookFollowsTheHeldButtonAndADragOffIsNoClick) {
  Scene scene;
  CheckBox* box = scene.Add("Box", 100, 100);
  scene.input.MoveTo(106, 106);
  EXPECT_FALSE(box->DrawsChecked());
  scene.input.LeftDown();
  EXPECT_TRUE(box->DrawsChecked());
  scene.input.MoveTo(300, 300);  // dragged off: still pressed, it got the press
  EXPECT_TRUE(box->DrawsChecked());
  scene.input.LeftUp();
  EXPECT_FALSE(box->DrawsChecked());
  EXPECT_FALSE(box->IsChecked());
  EXPECT_TRUE(scene.form.reports.empty());

  // A drag that ends over the box is a click.
  scene.input.LeftDrag(104, 104, 108, 108, 2);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(scene.form.Names(), "Box");
}

TEST(CheckBox, RightClickOpensItsMenuWithoutATarget) {
  Scene scene;
  CheckBox* box = scene.Add("Box", 100, 100);
  Menu menu(nullptr, "BoxMenu");
  menu.AddCallbackItem("Item", [](const std::string&, Control*) {});
  box->SetContextMenu(&menu);
  scene.input.RightClickAt(106, 106);
  EXPECT_TRUE(menu.IsOpen());
  EXPECT_EQ(menu.Target(), nullptr);
  EXPECT_FALSE(box->IsChecked());
  Toolkit().Input.capture = nullptr;
}

TEST(CheckBox, DisabledBoxIgnoresClicks) {
  Scene scene;
  CheckBox* box = scene.Add("Box", 100, 100);
  box->Disable();
  scene.input.LeftClickAt(106, 106);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_TRUE(scene.form.reports.empty());
}

TEST(CheckBox, KeepsItsSizeInLayoutsAndPictureStyleFollowsTheFont) {
  CheckBox lines(nullptr, "Lines", 0, 0, nullptr, false, false);
  EXPECT_EQ(lines.GetWidth(), 12);
  EXPECT_EQ(lines.WidthAtLeast(300), 12);
  EXPECT_EQ(lines.HeightAtLeast(300), 12);
  EXPECT_EQ(lines.MinimumWidth(), 12);
  EXPECT_EQ(lines.MinimumHeight(), 12);

  ScopedMonoFonts font;
  CheckBox pictures(nullptr, "Pictures", 0, 0, nullptr, false, true);
  EXPECT_EQ(pictures.GetWidth(), ScopedMonoFonts::kLine + 4);
  EXPECT_EQ(pictures.GetHeight(), ScopedMonoFonts::kLine + 4);
}

TEST(CheckBox, StateStoresTheFlagItselfAndLoadsOnlyIntegers) {
  bool flag = true;
  CheckBox box(nullptr, "Labels", 0, 0, &flag, true, false);
  TiXmlElement saved("Form");
  ASSERT_TRUE(box.SaveOrLoadState(true, 0, &saved));
  EXPECT_STREQ(saved.FirstChildElement("Labels")->Attribute("Checked"), "1");  // not inverted

  struct Case {
    const char* stored;  // null: no element for the box
    bool before, after;
  };
  const Case cases[] = {
      {"0", true, false}, {"1", false, true}, {"7", false, true},
      {"yes", true, true},  // not an integer: unchanged
      {"", false, false},
      {nullptr, true, true},  // no element: unchanged
  };
  for (const Case& c : cases) {
    flag = c.before;
    TiXmlElement state("Form");
    if (c.stored != nullptr) {
      TiXmlElement entry("Labels");
      entry.SetAttribute("Checked", c.stored);
      state.InsertEndChild(entry);
    }
    ASSERT_TRUE(box.SaveOrLoadState(false, 0, &state));
    EXPECT_EQ(flag, c.after) << (c.stored ? c.stored : "none");
  }
  EXPECT_FALSE(box.SaveOrLoadState(false, 0, nullptr));
}

// Three boxes in a group, side by side at y 100: x 100, 120, 140.
struct GroupScene {
  GroupScene() : group(&form, "Sides"), state(&form) {
    for (int i = 0; i < 3; ++i) {
      boxes.push_back(std::make_unique<CheckBox>(&group, "Box" + std::to_string(i), 100, 100 + 20 * i, nullptr,
                                                 false, false));
      group.AddChild(boxes.back().get());
    }
  }
  ChildActivationLog form;
  CheckBoxGroup group;
  std::vector<std::unique_ptr<CheckBox>> boxes;
  ScopedGuiState state;
  ScriptedInput input;
};

TEST(CheckBoxGroup, AClickChecksOneMemberAndClearsTheOthers) {
  GroupScene scene;
  ASSERT_EQ(scene.form.Children().size(), 1u);  // the group put itself in
  scene.boxes[0]->SetFlag(true);
  scene.boxes[2]->SetFlag(true);

  scene.input.LeftClickAt(126, 106);
  EXPECT_FALSE(scene.boxes[0]->IsChecked());
  EXPECT_TRUE(scene.boxes[1]->IsChecked());
  EXPECT_FALSE(scene.boxes[2]->IsChecked());
  EXPECT_EQ(scene.group.GetChecked(), scene.boxes[1].get());
  EXPECT_EQ(scene.form.Names(), "Box1");  // the member, not the group

  scene.input.LeftClickAt(126, 106);  // the checked member stays checked
  EXPECT_TRUE(scene.boxes[1]->IsChecked());
  EXPECT_EQ(scene.group.GetChecked(), scene.boxes[1].get());

  scene.input.LeftClickAt(80, 106);  // between nothing: the group does not take it
  EXPECT_EQ(scene.form.Names(), "Box1 Box1");
}

TEST(CheckBoxGroup, SetCheckedWritesStoredFlagsOfInvertedMembersToo) {
  GroupScene scene;
  bool flag = false;
  CheckBox inverted(&scene.group, "Inverted", 200, 100, &flag, true, false);
  scene.group.AddChild(&inverted);
  scene.group.SetChecked(&inverted);
  EXPECT_TRUE(flag);                   // the stored flag is set...
  EXPECT_FALSE(inverted.IsChecked());  // ...so the inverted box shows unchecked
  EXPECT_EQ(scene.group.GetChecked(), nullptr);
  scene.group.SetChecked(scene.boxes[2].get());
  EXPECT_FALSE(flag);
  EXPECT_EQ(scene.group.GetChecked(), scene.boxes[2].get());
  scene.group.MoveChildToFront(&inverted);
  EXPECT_EQ(scene.group.GetChecked(), &inverted);  // from the front, the first that shows checked
}

}  // namespace

}  // namespace check_box_test
