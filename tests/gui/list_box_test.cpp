// List boxes: filtering, row maths with the scroll offset, the wheel moving the scroll bar,
// clicks, getters with a filter and XML state. Monospaced fonts: rows are 18 pixels high.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/ListBox.h"
#include "gui/RecordingControl.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Slider.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace list_box_test {

namespace {

constexpr int kLine = ScopedMonoFonts::kLine;

// A form that records its mouse handlers and the children that told it of an activation.
class RecordingForm : public RecordingControl {
 public:
  using RecordingControl::RecordingControl;
  void OnChildActivated(Control* child) override { activations.push_back(child); }
  std::vector<Control*> activations;
};

// The list at (20, 10) in a form at (40, 30), 100 x 90 (five rows): window x 60..160, y 40..130.
// Its scroll bar beside it, bound to `scroll` in [0, 100].
struct Scene {
  explicit Scene(int entries) : list(&form, "Files", 10, 20, 100, 90), bar(&form, "Bar", 10, 120, 16, 90, false) {
    root.AddChild(&form);
    form.AddChild(&list);
    form.AddChild(&bar);
    bar.Bind(&scroll, 0, 100, 0);
    for (int i = 0; i < entries; ++i) list.AddItem(DropDownItem("Entry" + std::to_string(i), std::to_string(i)));
  }
  std::string ShownLabels() {
    std::string joined;
    for (const DropDownItem& item : list.Shown()) joined += (joined.empty() ? "" : " ") + item.label;
    return joined;
  }
  // An event at window y inside the list, in the list's parent space.
  static MouseEventArgs At(double windowY) {
    MouseEventArgs event;
    event.x = 30;
    event.y = windowY - 30;
    return event;
  }

  ScopedMonoFonts fonts;
  Control root{nullptr, "root", 0, 0, 800, 600};
  RecordingForm form{nullptr, "form", 30, 40, 400, 300};
  ScopedGuiState state{&root};
  float scroll = 0;
  ListBox list;
  Slider bar;
  ScriptedInput input;
};

void AddFruit(ListBox& list) {
  for (const char* label : {"Apple", "banana", "Grape", "pineapple", "apricot", "Papaya"})
    list.AddItem(DropDownItem(label, std::string("v-") + label));
}

}  // namespace

TEST(ListBox, FilterListsEntriesContainingItInEitherCase) {
  struct Case {
    const char* filter;
    const char* shown;
  } cases[] = {
      {"ap", "Apple Grape pineapple apricot Papaya"},
      {"AP", "Apple Grape pineapple apricot Papaya"},
      {"apr", "apricot"},
      {"x", ""},
      {"", "Apple banana Grape pineapple apricot Papaya"},
  };
  Scene scene(0);
  AddFruit(scene.list);
  for (const Case& c : cases) {
    scene.list.SetFilter(c.filter);
    EXPECT_EQ(scene.ShownLabels(), c.shown) << c.filter;
  }
}

TEST(ListBox, ShownRowsFollowSortsAndAdditionsUnderAFilter) {
  // Sorting once left the listed rows in their old order, and entries added while a filter was
  // set were never listed; the rows now follow the entries through the filter.
  Scene scene(0);
  for (const char* label : {"lung", "Liver", "spleen"}) scene.list.AddUniqueItem(DropDownItem(label, label));
  scene.list.SortByLabel();
  EXPECT_EQ(scene.ShownLabels(), "Liver lung spleen");

  scene.list.SetFilter("l");
  scene.list.Clear();
  scene.list.AddUniqueItem(DropDownItem("lung", "lung"));
  scene.list.AddUniqueItem(DropDownItem("kidney", "kidney"));
  scene.list.AddUniqueItem(DropDownItem("lung", "again"));  // a label already held
  scene.list.AddUniqueItem(DropDownItem("", ""));           // an empty label is taken here
  EXPECT_EQ(scene.list.Count(), 3);
  EXPECT_EQ(scene.ShownLabels(), "lung");
}

TEST(ListBox, GettersAndSelectionWorkOnTheListedRows) {
  Scene scene(0);
  AddFruit(scene.list);
  scene.list.SetFilter("ap");
  MouseEventArgs click = Scene::At(40 + kLine + 5);
  scene.list.OnLeftClick(click);
  ASSERT_EQ(scene.list.Selected(), 1);
  EXPECT_EQ(scene.list.GetSelectedLabel(), "Grape");  // row 1 of the listed rows, not of the entries
  EXPECT_EQ(scene.list.GetSelectedValue(), "v-Grape");
  scene.list.SelectLabel("banana");  // filtered out
  EXPECT_EQ(scene.list.Selected(), -1);
  scene.list.SelectValue("v-apricot");
  EXPECT_EQ(scene.list.Selected(), 3);
  scene.list.SetFilter("");  // the row stays; it now names another entry
  EXPECT_EQ(scene.list.GetSelectedLabel(), "pineapple");

  // With nothing listed and no filter, both getters list the entries first.
  scene.list.Clear();
  scene.list.DropDownBox::AddItem(DropDownItem("only", "1"));
  scene.list.SelectFirst();
  EXPECT_EQ(scene.list.GetSelectedLabel(), "only");
  EXPECT_EQ(scene.list.GetSelectedValue(), "1");
  scene.list.Clear();
  scene.list.SelectFirst();  // row 0 even when empty
  EXPECT_EQ(scene.list.Selected(), 0);
  EXPECT_EQ(scene.list.GetSelectedLabel(), "");
}

// entries, slider position, window y -> row (20 entries, 5 visible: offset = 15 x position x 18)
TEST(ListBox, RowUnderThePointerFollowsTheScrollOffset) {
  struct Case {
    int entries;
    float position;
    int y;
    int row;
  } cases[] = {
      {20, 0.0f, 40 + 5, 0},
      {20, 0.0f, 40 + 2 * kLine + 1, 2},
      {20, 0.005f, 40 + 5, 0},  // below 0.01 the list is not scrolled
      {20, 0.5f, 40, 7},        // offset 135
      {20, 0.5f, 40 + 10, 8},
      {20, 1.0f, 40 + 89, 19},  // offset 270
      {20, 1.0f, 40 + 90, -1},  // past the last row
      {3, 0.5f, 40 + kLine + 5, 1},  // a list shorter than the box does not scroll
      {3, 0.0f, 40 + 3 * kLine + 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries at " << c.position << ", y " << c.y);
    auto scene = std::make_unique<Scene>(c.entries);
    scene->list.SetScrollBar(&scene->bar);
    scene->bar.SetPosition(c.position);
    scene->root.Update();
    EXPECT_EQ(scene->list.ShownRowAt(Scene::At(c.y)), c.row);
  }
}

// entries, position, wheel notches, Shift -> position
TEST(ListBox, WheelMovesTheScrollBarByFiveRowsOrOneWithShift) {
  struct Case {
    int entries;
    float position;
    int notches;
    bool shift;
    float after;
  } cases[] = {
      {20, 0.5f, +1, false, 0.25f},
      {20, 0.5f, +1, true, 0.45f},
      {20, 0.5f, -1, false, 0.75f},
      {20, 0.9f, -1, false, 1.0f},
      {20, 0.1f, +1, false, 0.0f},
      {0, 0.5f, +1, false, 0.5f},  // an empty list does not divide by its zero rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entries << " entries at " << c.position << ", " << c.notches);
    auto scene = std::make_unique<Scene>(c.entries);
    scene->list.SetScrollBar(&scene->bar);
    scene->bar.SetPosition(c.position);
    scene->input.MoveTo(100, 80);
    if (c.shift) scene->input.KeyDown(platform::vk::kShift);
    scene->input.Wheel(c.notches);
    EXPECT_NEAR(scene->bar.GetPosition(), c.after, 1e-5);
    EXPECT_NEAR(scene->scroll, 100 * c.after, 1e-3);  // the bound value follows
    EXPECT_FALSE(std::isnan(scene->scroll));
    // The scroll bar's form hears of the move (from the bar) when there was one.
    const std::vector<Control*> told = c.entries > 0 ? std::vector<Control*>{&scene->bar} : std::vector<Control*>{};
    EXPECT_EQ(scene->form.activations, told);
  }

  Scene unscrolled(20);
  MouseEventArgs wheel = Scene::At(80);
  wheel.kind = MouseEventKind::Wheel;
  wheel.wheel = 1;
  unscrolled.list.OnMouseWheel(wheel);
  EXPECT_FALSE(wheel.handled);  // no scroll bar: the wheel is left to others
}

TEST(ListBox, ClicksSelectARowAndTellTheForm) {
  Scene scene(4);
  scene.input.MoveTo(100, 40 + 2 * kLine + 5);
  EXPECT_EQ(scene.list.Hover(), 2);
  scene.input.LeftClickAt(100, 40 + kLine + 5);
  EXPECT_EQ(scene.list.Selected(), 1);
  ASSERT_EQ(scene.form.activations.size(), 1u);
  EXPECT_EQ(scene.form.activations[0], &scene.list);
  scene.input.LeftClickAt(100, 40 + 4 * kLine + 5);  // below the last row
  EXPECT_EQ(scene.list.Selected(), -1);
  EXPECT_EQ(scene.form.activations.size(), 2u);

  // Away from the list, the next update forgets the hover row.
  scene.input.MoveTo(300, 300);
  scene.root.Update();
  EXPECT_EQ(scene.list.Hover(), -1);
}

TEST(ListBox, RightClickSelectsTellsTheFormThenHandsTheClickOn) {
  Scene scene(4);
  scene.input.RightClickAt(100, 40 + 2 * kLine + 5);
  EXPECT_EQ(scene.list.Selected(), 2);
  ASSERT_EQ(scene.form.activations.size(), 1u);
  EXPECT_EQ(scene.form.activations[0], &scene.list);
  ASSERT_FALSE(scene.form.calls.empty());
  const HandlerCall& handed = scene.form.calls.back();
  EXPECT_EQ(handed.handler, "right-click");
  EXPECT_EQ(handed.x, 100);  // the form's parent space: window coordinates here
  EXPECT_EQ(handed.y, 40 + 2 * kLine + 5);
  EXPECT_FALSE(handed.handledOnEntry);
}

TEST(ListBox, ClearEmptiesTheListAndScrollsToTheTop) {
  Scene scene(20);
  scene.list.SetScrollBar(&scene.bar);
  scene.bar.SetPosition(0.6f);
  scene.list.SelectFirst();
  scene.list.Clear();
  EXPECT_EQ(scene.list.Count(), 0);
  EXPECT_EQ(scene.ShownLabels(), "");
  EXPECT_EQ(scene.list.Selected(), -1);
  EXPECT_EQ(scene.bar.GetPosition(), 0.0f);
  EXPECT_EQ(scene.scroll, 0.0f);
}

TEST(ListBox, XmlStateSelectsAmongTheListedRows) {
  Scene scene(0);
  AddFruit(scene.list);
  scene.list.SetFilter("ap");
  scene.list.SelectValue("v-pineapple");
  TiXmlElement saved("Form");
  EXPECT_TRUE(scene.list.SaveOrLoadState(true, 0, &saved));
  ASSERT_NE(saved.FirstChildElement("Files"), nullptr);
  EXPECT_STREQ(saved.FirstChildElement("Files")->Attribute("SelectedValue"), "v-pineapple");

  scene.list.SelectFirst();
  EXPECT_TRUE(scene.list.SaveOrLoadState(false, 0, &saved));
  EXPECT_EQ(scene.list.Selected(), 2);  // the row among "Apple Grape pineapple apricot Papaya"
}

}  // namespace list_box_test
