// Drop-down boxes opened and closed by clicks through the input dispatch, with a frame's update
// between clicks; entries, sorting and XML state. Monospaced fonts: rows are 18 pixels high.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/ChildActivationLog.h"
#include "gui/DropDownBox.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace drop_down_box_test {

namespace {

constexpr int kLine = ScopedMonoFonts::kLine;

// The box at (20, 10) in a form at (40, 30), 120 wide: its line spans window y 40..58 and row i of
// the open list starts at y 40 + (i + 1) x 18. A sibling lies in front of it where the list opens.
struct Scene {
  explicit Scene(int entries = 3) : box(&form, "Choice", 10, 20, 120) {
    root.AddChild(&form);
    form.AddChild(&sibling);
    form.AddChild(&box);
    const char* labels[] = {"Alpha", "Beta", "Gamma", "Delta"};
    for (int i = 0; i < entries; ++i) box.AddItem(DropDownItem(labels[i], std::to_string(i + 1)));
  }
  // A click at window x 70 and y, then one frame's update.
  void ClickAt(int y) {
    input.LeftClickAt(70, y);
    root.Update();
  }
  static int RowY(int row) { return 40 + (row + 1) * kLine + kLine / 2; }

  ScopedMonoFonts fonts;
  Control root{nullptr, "root", 0, 0, 800, 600};
  ChildActivationLog form{"form", 30, 40, 400, 300};
  Control sibling{nullptr, "sibling", 30, 20, 120, 60};
  ScopedGuiState state{&root};
  DropDownBox box;
  ScriptedInput input;
};

constexpr int kBoxLine = 45;
constexpr int kInFormBelowRows = 250;

}  // namespace

// entries, clicks (window y; each followed by an update) -> open, selected, parent told
TEST(DropDownBox, ClicksOpenChooseAndClose) {
  struct Case {
    const char* what;
    int entries;
    std::vector<int> clicks;
    bool open;
    int selected;
    int told;
  } cases[] = {
      {"opening clears the selection", 3, {kBoxLine}, true, -1, 0},
      {"a row chooses it", 3, {kBoxLine, Scene::RowY(2)}, false, 2, 1},
      {"the first row", 3, {kBoxLine, Scene::RowY(0)}, false, 0, 1},
      {"its own line again chooses nothing", 3, {kBoxLine, kBoxLine}, false, -1, 1},
      {"below the rows chooses nothing", 3, {kBoxLine, Scene::RowY(3)}, false, -1, 1},
      {"far off in the form chooses nothing", 3, {kBoxLine, kInFormBelowRows}, false, -1, 1},
      {"the only entry is taken when nothing is chosen", 1, {kBoxLine, kInFormBelowRows}, false, 0, 1},
      {"without entries it never opens", 0, {kBoxLine}, false, -1, 1},
      {"reopening after a choice", 3, {kBoxLine, Scene::RowY(1), kBoxLine}, true, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto scene = std::make_unique<Scene>(c.entries);
    scene->box.SelectFirst();
    for (int y : c.clicks) scene->ClickAt(y);
    EXPECT_EQ(scene->box.IsOpen(), c.open);
    EXPECT_EQ(scene->box.Selected(), c.selected);
    EXPECT_EQ(scene->form.reports.size(), static_cast<size_t>(c.told));
  }
}

TEST(DropDownBox, AnOpenListIsModalInFrontAndCoversEveryPoint) {
  Scene scene;
  ASSERT_EQ(scene.form.Children().front(), &scene.sibling);
  scene.ClickAt(kBoxLine);
  ASSERT_TRUE(scene.box.IsOpen());
  EXPECT_EQ(scene.form.Children().front(), &scene.box);  // the update moved it before the sibling
  EXPECT_TRUE(scene.box.IsModal());
  EXPECT_EQ(scene.box.GetHeight(), kLine + 3 * kLine);
  MouseEventArgs far;
  far.x = 1000;
  far.y = -50;
  EXPECT_TRUE(scene.box.Contains(far));
  scene.sibling.BringToFront();  // refused while the box is open
  EXPECT_EQ(scene.form.Children().front(), &scene.box);

  // The pointer over row 1 marks it.
  scene.input.MoveTo(70, Scene::RowY(1));
  EXPECT_EQ(scene.box.Hover(), 1);

  scene.box.Disable();
  EXPECT_FALSE(scene.box.Contains(far));
  scene.box.Enable();
  scene.box.Clear();
  EXPECT_FALSE(scene.box.IsOpen());
  EXPECT_FALSE(scene.box.IsModal());
  EXPECT_EQ(scene.box.Count(), 0);
  EXPECT_EQ(scene.box.Selected(), -1);
}

TEST(DropDownBox, EntriesAndSelectionByLabelAndValue) {
  Scene scene(0);
  DropDownBox& box = scene.box;
  box.SelectFirst();
  EXPECT_EQ(box.Selected(), -1);
  box.FitWidthToItems();
  EXPECT_EQ(box.GetWidth(), 4);

  box.AddItem(DropDownItem("", "empty"));  // no label: not added
  box.AddItem(DropDownItem("One", "1"));
  box.AddItem(DropDownItem("Two", "2"));
  box.AddItem(DropDownItem("Two", "2b"));  // AddItem takes repeated labels
  box.AddUniqueItem(DropDownItem("Two", "2c"));
  box.AddUniqueItem(DropDownItem("", "e"));
  box.AddUniqueItem(DropDownItem("Three", "3"));
  ASSERT_EQ(box.Count(), 4);
  EXPECT_EQ(box.GetSelectedLabel(), "");

  box.SelectLabel("Two");
  EXPECT_EQ(box.Selected(), 1);
  EXPECT_EQ(box.GetSelectedValue(), "2");
  box.SelectLabel("two");  // exact comparison
  EXPECT_EQ(box.Selected(), -1);
  box.SelectValue("2b");
  EXPECT_EQ(box.GetSelectedLabel(), "Two");
  box.SelectValueIfPresent("missing");
  EXPECT_EQ(box.Selected(), 2);
  box.SelectValueIfPresent("3");
  EXPECT_EQ(box.Selected(), 3);
  box.SelectValue("missing");
  EXPECT_EQ(box.Selected(), -1);

  box.FitWidthToItems();
  EXPECT_EQ(box.GetWidth(), 5 * ScopedMonoFonts::kChar + 4);  // "Three"
}

TEST(DropDownBox, SortsIgnoreCaseAndKeepTheOrderOfEqualKeys) {
  Scene scene(0);
  DropDownBox& box = scene.box;
  for (const char* label : {"beta", "Alpha", "alpha", "ALPHA", "_under"}) box.AddItem(DropDownItem(label, label));
  box.SortByLabel();
  std::string order;
  for (const DropDownItem& item : box.Items()) order += item.label + " ";
  // Lower-case keys: '_' (95) comes before every letter, though not before the upper-case ones.
  EXPECT_EQ(order, "_under Alpha alpha ALPHA beta ");

  box.Clear();
  box.AddItem(DropDownItem("x", "b"));
  box.AddItem(DropDownItem("y", "C"));
  box.AddItem(DropDownItem("z", "a"));
  box.SortByValue();
  order.clear();
  for (const DropDownItem& item : box.Items()) order += item.value;
  EXPECT_EQ(order, "abC");
}

TEST(DropDownBox, XmlStateNamesTheSelectedValue) {
  Scene scene;
  scene.box.SelectValue("2");
  TiXmlElement saved("Form");
  EXPECT_TRUE(scene.box.SaveOrLoadState(true, 0, &saved));
  ASSERT_NE(saved.FirstChildElement("Choice"), nullptr);
  EXPECT_STREQ(saved.FirstChildElement("Choice")->Attribute("SelectedValue"), "2");

  auto load = [&](const char* value) {
    TiXmlElement state("Form");
    if (value != nullptr) {
      auto* element = new TiXmlElement("Choice");
      element->SetAttribute("SelectedValue", value);
      state.LinkEndChild(element);
    }
    return scene.box.SaveOrLoadState(false, 0, &state);
  };
  EXPECT_TRUE(load("3"));
  EXPECT_EQ(scene.box.Selected(), 2);
  EXPECT_TRUE(load(nullptr));  // no element: the selection stays
  EXPECT_EQ(scene.box.Selected(), 2);
  EXPECT_TRUE(load("9"));  // a value no entry has: nothing selected
  EXPECT_EQ(scene.box.Selected(), -1);
  EXPECT_FALSE(scene.box.SaveOrLoadState(false, 0, nullptr));
}

}  // namespace drop_down_box_test
