// Layouts and spacers: placement tables, measurements, clearing.
#include <gtest/gtest.h>

#include "gui/AlignLayout.h"
#include "gui/EqualSizedLayout.h"
#include "gui/HorizontalLayout.h"
#include "gui/Spacer.h"
#include "gui/StretchLayout.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"

namespace {

// A widget of fixed size, like a button: it answers its own size whatever is offered.
class FixedWidget : public Control {
 public:
  // The optional counter lets a test see deletions it cannot observe otherwise, since the widget
  // is gone by then. Widgets built without one destroy silently.
  FixedWidget(const std::string& name, int width, int height, int* destroyed = nullptr)
      : Control(nullptr, name, 0, 0, width, height), destroyed_(destroyed) {}
  ~FixedWidget() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  // The offer is ignored, so a layout that stretches this widget still gets its present width
  // back. Tests that need an item to accept the offer use a plain Control instead.
  int32_t WidthAtLeast(int32_t) override { return GetWidth(); }
  int32_t HeightAtLeast(int32_t) override { return GetHeight(); }
  int32_t MinimumWidth() override { return GetWidth(); }
  int32_t MinimumHeight() override { return GetHeight(); }
  // Replaces the inherited layout work with a count, so a test can tell how often a container
  // asked the widget to lay out its content.
  void Layout(int32_t, int32_t) override { ++relayouts; }
  int relayouts = 0;

 private:
  // Not owned, may be null. The destructor writes through it, so the counter must outlive the
  // widget.
  int* destroyed_;
};

// Fields run top, left, width, height, the same order as the arguments of SetBounds, so expected
// boxes can be read against the area given.
struct Box {
  int top, left, width, height;
  bool operator==(const Box& o) const {
    return top == o.top && left == o.left && width == o.width && height == o.height;
  }
};
// Lets a failed EXPECT_EQ print readable coordinates. It must stay in the namespace of Box, where
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "(top " << b.top << ", left " << b.left << ", " << b.width << " x " << b.height << ")";
}
Box BoxOf(Control& c) { return {c.GetTop(), c.GetLeft(), c.GetWidth(), c.GetHeight()}; }

}  // namespace

// Forward, items run from the left edge: 20, then 20 + 50 = 70. Reversed, they are packed against
// the right edge at 20 + 300 = 320, last item first: 320 - 30 = 290, then 290 - 50 = 240. The
// visible order is therefore the same in both cases.
TEST(HorizontalLayout, PlacesKeepSizeItemsForwardAndReversed) {
  struct Case {
    bool reverse;
    int firstLeft, secondLeft;
  } cases[] = {{false, 20, 70}, {true, 240, 290}};
  for (const Case& k : cases) {
    // New widgets for each case, because SetBounds moves them and the relayout count must start at
    // zero.
    FixedWidget wide("wide", 50, 24), narrow("narrow", 30, 18);
    HorizontalLayout row;
    row.Add(&wide);
    row.Add(&narrow);
    row.SetReverse(k.reverse);
    row.SetBounds(10, 20, 300, 40);
    EXPECT_EQ(BoxOf(wide), (Box{10, k.firstLeft, 50, 24})) << "reverse " << k.reverse;
    EXPECT_EQ(BoxOf(narrow), (Box{10, k.secondLeft, 30, 18})) << "reverse " << k.reverse;
    // 50 + 30 across, and the taller item's 24 down, not the 300 x 40 offered.
    EXPECT_EQ(row.GetWidth(), 80) << "the layout shrinks to its content";
    EXPECT_EQ(row.GetHeight(), 24);
    EXPECT_EQ(row.GetTop(), 10);
    EXPECT_EQ(wide.relayouts, 1) << "a kept item lays out its own content";
  }
}

TEST(HorizontalLayout, AStretchedItemTakesTheWidthStillFree) {
  FixedWidget label("label", 60, 20);
  HorizontalLayout inner;
  FixedWidget innerItem("x", 10, 10);
  inner.Add(&innerItem);
  HorizontalLayout row;
  row.Add(&label);
  row.AddStretched(&inner);
  // The label ends at 5 + 60 = 65, leaving 140 for the nested row. That row shrinks to its 10
  // pixel item, so the outer row ends up 60 + 10 = 70 wide.
  row.SetBounds(0, 5, 200, 30);
  EXPECT_EQ(inner.GetLeft(), 65);
  EXPECT_EQ(innerItem.GetLeft(), 65);
  EXPECT_EQ(BoxOf(row), (Box{0, 5, 70, 20}));
}

TEST(VerticalLayout, PlacesALabelAboveAStretchedNestedLayout) {
  FixedWidget label("label", 100, 20);
  VerticalLayout nested;
  Control body(nullptr, "body", 0, 0, 80, 0);  // an ordinary control stretches to what it is offered
  nested.AddStretched(&body);
  VerticalLayout column;
  column.Add(&label);
  column.AddStretched(&nested);
  // The label uses 20 of the 200 pixels, so the nested layout starts at 30 + 20 = 50 and has 180
  // left. The body accepts all of it, which brings the column back to its full 200.
  column.SetBounds(30, 10, 150, 200);
  EXPECT_EQ(BoxOf(label), (Box{30, 10, 100, 20}));
  EXPECT_EQ(nested.GetTop(), 50);
  EXPECT_EQ(BoxOf(body), (Box{50, 10, 150, 180})) << "the nested layout passed on its area";
  EXPECT_EQ(column.GetHeight(), 200);
  EXPECT_EQ(column.GetWidth(), 150);
}

// Stacking starts at the bottom edge with the last item: 100 - 30 = 70 for the second, then 70 -
// 20 = 50 for the first.
TEST(VerticalLayout, ReversedStacksFromTheBottom) {
  FixedWidget first("first", 40, 20), second("second", 40, 30);
  VerticalLayout column;
  column.SetReverse(true);
  column.Add(&first);
  column.Add(&second);
  column.SetBounds(0, 0, 100, 100);
  EXPECT_EQ(second.GetTop(), 70);
  EXPECT_EQ(first.GetTop(), 50);
}

// In a 100 x 60 area a 40 x 20 button centers at (100 - 40) / 2 = 30 and (60 - 20) / 2 = 20. Right
// gives 100 - 40 = 60 and bottom 60 - 20 = 40. A direction without a flag stays at 0.
TEST(AlignLayout, AlignsItsItemByFlags) {
  struct Case {
    int flags;
    int top, left;
  } cases[] = {
      {0, 0, 0},
      {kAlignCenterX | kAlignCenterY, 20, 30},
      {kAlignRight, 0, 60},
      {kAlignBottom, 40, 0},
      {kAlignCenterX | kAlignRight, 0, 60},  // the later flag of a direction wins
      {kAlignCenterY | kAlignBottom, 40, 0},
  };
  for (const Case& k : cases) {
    FixedWidget button("button", 40, 20);
    AlignLayout align(k.flags, &button);
    align.Add(&button);  // keep size: the button is only moved
    align.SetBounds(0, 0, 100, 60);
    EXPECT_EQ(BoxOf(button), (Box{k.top, k.left, 40, 20})) << "flags " << k.flags;
    EXPECT_EQ(align.GetWidth(), 40);
    EXPECT_EQ(BoxOf(align), (Box{0, 0, 40, 20})) << "the layout takes the item's size";
  }
}

TEST(AlignLayout, HalvesRoundTowardZeroAndTheLastAddedItemCounts) {
  FixedWidget big("big", 110, 10), small("small", 11, 11);
  AlignLayout align(kAlignCenterX, &big);
  align.Add(&small);
  // This layout holds a single item: Add replaces the one passed to the constructor instead of
  // appending.
  EXPECT_EQ(align.Items().size(), 1u);
  align.Add(&big);
  align.SetBounds(0, 0, 100, 50);
  // An item wider than the area is not clamped to the edge; its left turns negative.
  EXPECT_EQ(big.GetLeft(), -5);  // (100 - 110) / 2
  align.Add(&align);
  EXPECT_TRUE(align.Items().empty()) << "adding a layout to itself leaves it empty";
  EXPECT_EQ(align.GetWidth(), 0);
}

TEST(StretchLayout, StretchesOnlyTheFlaggedDirections) {
  struct Case {
    int flags;
    LayoutPlacement placement;
    Box expected;
  } cases[] = {
      {kStretchWidth, LayoutPlacement::KeepSize, {5, 6, 200, 20}},
      {kStretchHeight, LayoutPlacement::KeepSize, {5, 6, 40, 90}},
      {kStretchWidth | kStretchHeight, LayoutPlacement::KeepSize, {5, 6, 200, 90}},
      {kStretchWidth, LayoutPlacement::Stretch, {5, 6, 200, 0}},  // stretched: 0 offered
  };
  for (const Case& k : cases) {
    // A plain Control takes the size it is offered, so the effect of each flag shows; a
    // FixedWidget would answer its own size.
    Control item(nullptr, "item", 0, 0, 40, 20);
    StretchLayout stretch(k.flags, &item, k.placement);
    stretch.SetBounds(5, 6, 200, 90);
    EXPECT_EQ(BoxOf(item), k.expected) << "flags " << k.flags;
  }
}

TEST(EqualSizedLayout, SharesTheAreaEqually) {
  EqualSizedLayout grid(kShareWidth | kShareHeight);
  FixedWidget a("a", 1, 1), b("b", 1, 1), c("c", 1, 1);
  Control d(nullptr, "d", 0, 0, 1, 1);
  grid.Add(&a);
  grid.Add(&b);
  grid.Add(&c);
  grid.AddStretched(&d);
  grid.SetBounds(0, 0, 200, 100);
  // Each of four items gets 200 / 4 = 50 by 100 / 4 = 25, overriding the 1 x 1 the widgets report.
  // With both directions shared, each item moves one share right and one share down, so they form
  // a diagonal, not rows and columns.
  EXPECT_EQ(BoxOf(a), (Box{0, 0, 50, 25}));
  EXPECT_EQ(BoxOf(b), (Box{25, 50, 50, 25}));
  EXPECT_EQ(BoxOf(c), (Box{50, 100, 50, 25}));
  EXPECT_EQ(BoxOf(d), (Box{75, 150, 50, 25}));
  EXPECT_EQ(BoxOf(grid), (Box{0, 0, 200, 100})) << "keeps the bounds it was given";

  // With no items there is no count to divide the area by, yet the bounds must still be taken.
  EqualSizedLayout empty(kShareWidth);
  empty.SetBounds(1, 2, 3, 4);
  EXPECT_EQ(BoxOf(empty), (Box{1, 2, 3, 4}));
}

TEST(Spacer, KeepsItsSizeInAStretchedPlaceAndCountsInMinimums) {
  HorizontalLayout row;
  FixedWidget button("button", 30, 12);
  row.Add(&button);
  row.AddStretched(Toolkit().DefaultSpacer);
  row.SetBounds(0, 0, 500, 50);
  EXPECT_EQ(Toolkit().DefaultSpacer->GetWidth(), 4);
  EXPECT_EQ(Toolkit().DefaultSpacer->GetHeight(), 4);
  // Along the row minimums add up, 30 + 4; across it the largest counts, 12 over 4.
  EXPECT_EQ(row.MinimumWidth(), 34);
  EXPECT_EQ(row.MinimumHeight(), 12);

  VerticalLayout column;
  column.Add(Toolkit().QuadSpacer);
  column.Add(&button);
  // The column swaps the two rules: the wider of 16 and 30, and the sum 16 + 12 = 28.
  EXPECT_EQ(column.MinimumWidth(), 30);
  EXPECT_EQ(column.MinimumHeight(), 28);
}

TEST(Spacer, TheFourSharedSpacers) {
  struct Case {
    Spacer* spacer;
    const char* name;
    int size;
  } cases[] = {{Toolkit().TinySpacer, "TinySpacer", 2},
               {Toolkit().DefaultSpacer, "DefaultSpacer", 4},
               {Toolkit().DoubleSpacer, "DoubleSpacer", 8},
               {Toolkit().QuadSpacer, "QuadSpacer", 16}};
  for (const Case& k : cases) {
    EXPECT_EQ(k.spacer->Name(), k.name);
    EXPECT_EQ(k.spacer->GetWidth(), k.size);
    EXPECT_EQ(k.spacer->MinimumHeight(), k.size);
    // A shared spacer can sit in several layouts at once, so it belongs to no form.
    EXPECT_EQ(k.spacer->GetParent(), nullptr);
    EXPECT_TRUE(IsSharedSpacer(k.spacer));
  }
}

TEST(AutoLayout, MinimumIsTheSmallestPositiveItemMinimum) {
  AutoLayout layout;
  Control flexible(nullptr, "flexible", 0, 0, 10, 10);  // minimum 0
  FixedWidget a("a", 70, 9), b("b", 40, 30);
  FixedWidget huge("huge", 6000000, 6000000);  // 5,000,000 or more counts as none
  layout.Add(&flexible);
  layout.Add(&huge);
  // Neither item counts yet: one has minimum 0, the other is over the limit. Without a usable
  // minimum the answer is 0.
  EXPECT_EQ(layout.MinimumWidth(), 0);
  layout.Add(&a);
  layout.Add(&b);
  EXPECT_EQ(layout.MinimumWidth(), 40);
  EXPECT_EQ(layout.MinimumHeight(), 9);
  // The limit applies to minimums only; here the huge item still decides the width.
  EXPECT_EQ(layout.WidthAtLeast(100), 6000000);
}

TEST(AutoLayout, ClearWithDeletionSparesTheSharedSpacersAndReachesNestedLayouts) {
  int destroyed = 0;
  Control form(nullptr, "form", 0, 0, 300, 300);
  // The widgets come from new because Clear(true) deletes them; stack objects would be destroyed
  // twice.
  auto* label = new FixedWidget("label", 50, 10, &destroyed);
  auto* nestedButton = new FixedWidget("button", 50, 10, &destroyed);
  auto* nested = new HorizontalLayout;
  nested->Add(nestedButton);
  nested->Add(Toolkit().DefaultSpacer);
  label->SetParent(&form);
  nestedButton->SetParent(&form);

  VerticalLayout content;
  content.Add(Toolkit().DefaultSpacer);
  content.Add(label);
  content.AddStretched(nested);
  content.AttachChildren();
  // Two, not three: the widget inside the nested layout is reached, but the spacer is not
  // attached.
  ASSERT_EQ(form.Children().size(), 2u) << "AttachChildren made the widgets the form's children";

  content.Clear(true);
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(content.Items().empty());
  EXPECT_TRUE(form.Children().empty()) << "deleted widgets left their form";
  EXPECT_EQ(Toolkit().DefaultSpacer->GetWidth(), 4) << "the shared spacer is alive";

  // Another layout that uses the same spacer still lays out.
  FixedWidget after("after", 10, 10);
  VerticalLayout other;
  other.Add(Toolkit().DefaultSpacer);
  other.Add(&after);
  other.SetBounds(0, 0, 100, 100);
  // The spacer's 4 pixels come first, so the widget starts right below them.
  EXPECT_EQ(after.GetTop(), 4);
}

TEST(AutoLayout, ClearWithoutDeletionAndRemoveAll) {
  FixedWidget a("a", 1, 1), b("b", 1, 1);
  HorizontalLayout nested;
  nested.Add(&b);
  VerticalLayout outer;
  outer.Add(&a);
  outer.AddStretched(&nested);
  outer.RemoveAll();
  EXPECT_TRUE(outer.Items().empty());
  EXPECT_EQ(nested.Items().size(), 1u) << "RemoveAll leaves nested layouts alone";
  // The nested layout still holds its item here, so the next step has something to empty. Clear
  // gets false because every item lives on the stack.
  outer.AddStretched(&nested);
  outer.Clear(false);
  EXPECT_TRUE(nested.Items().empty()) << "Clear empties nested layouts too";
}

TEST(AutoLayout, VisibilityAndEnablingGoToEveryItem) {
  FixedWidget a("a", 1, 1), b("b", 1, 1);
  HorizontalLayout row;
  row.AddAll({&a, &b});
  // The call is passed on to the items only, so the row's own flag does not tell whether they are
  // disabled.
  row.Disable();
  EXPECT_TRUE(a.IsDisabled() && b.IsDisabled());
  EXPECT_FALSE(row.IsDisabled()) << "the layout's own flag stays";
  row.Enable();
  EXPECT_FALSE(a.IsDisabled() || b.IsDisabled());
  row.Hide();
  EXPECT_TRUE(a.IsHidden() && b.IsHidden());
  row.Show();
  EXPECT_FALSE(a.IsHidden() || b.IsHidden());
}

TEST(AutoLayout, ReflowPlacesTheItemsAgainInTheSameArea) {
  FixedWidget a("a", 30, 10), b("b", 20, 10);
  VerticalLayout column;
  column.Add(&a);
  column.SetBounds(100, 50, 200, 300);
  column.Add(&b);
  // Reflow takes no bounds and works from the area of the last SetBounds. The item added since
  // then lands under the first, at 100 + 10 = 110.
  column.Reflow();
  EXPECT_EQ(BoxOf(b), (Box{110, 50, 20, 10}));
}
