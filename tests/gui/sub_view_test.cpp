// Scrolled views: which bars appear for which content, where they sit, the scroll offsets, hit
// testing through the offsets, what reaches the parent, reordering and deleting the content.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/ChildActivationLog.h"
#include "gui/RecordingControl.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/SubView.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace sub_view_test {

namespace {

constexpr int kViewTop = 100;
constexpr int kViewLeft = 50;
// Bars are placed by their pictures' thickness (16) and are one line of the default font thick.
constexpr int kBarPicture = 16;

// A 200 x 100 view at (50, 100) in a form that fills the window; content controls are added with
// the sizes given and named "C0", "C1", ...
struct Scene {
  Scene() : view(new SubView(&form, "Results", kViewTop, kViewLeft, 200, 100, false, 0, 0)), state(&form) {
    form.AddChild(view.get());
  }
  Control* AddContent(int width, int height) {
    auto* control = new RecordingControl(view.get(), "C" + std::to_string(view->Children().size()), 0, 0, width,
                                         height, &destroyed);
    view->AddContentChild(control);
    return control;
  }
  ScopedMonoFonts font;
  ChildActivationLog form;
  int destroyed = 0;
  std::unique_ptr<SubView> view;
  ScopedGuiState state;
  ScriptedInput input;
};

// "none", "vertical", "horizontal" or "both".
std::string Bars(SubView& view) {
  const bool v = !view.VerticalBar().IsHidden();
  const bool h = !view.HorizontalBar().IsHidden();
  return v && h ? "both" : v ? "vertical" : h ? "horizontal" : "none";
}

TEST(SubView, BarsAppearForTheDirectionsTheContentOverflows) {
  Scene scene;
  EXPECT_EQ(Bars(*scene.view), "none");
  scene.AddContent(150, 40);
  EXPECT_EQ(Bars(*scene.view), "none");
  scene.AddContent(150, 40);
  EXPECT_EQ(Bars(*scene.view), "none");  // 80 high
  scene.AddContent(150, 40);
  EXPECT_EQ(Bars(*scene.view), "vertical");  // 120 high
  scene.AddContent(250, 10);
  EXPECT_EQ(Bars(*scene.view), "both");

  Scene wide;
  wide.AddContent(250, 10);
  EXPECT_EQ(Bars(*wide.view), "horizontal");
}

TEST(SubView, BarsLieAlongTheRightAndBottomEdges) {
  Scene vertical;
  for (int i = 0; i < 3; ++i) vertical.AddContent(150, 40);
  const int line = ScopedMonoFonts::kLine;
  Slider& v = vertical.view->VerticalBar();
  EXPECT_EQ(v.GetLeft(), 200 - kBarPicture);
  EXPECT_EQ(v.GetTop(), 0);
  EXPECT_EQ(v.GetWidth(), line);
  EXPECT_EQ(v.GetHeight(), 100);
  // The content starts at the view's corner, stacked top to bottom.
  EXPECT_EQ(vertical.view->Children()[2]->GetTop(), 80);

  Scene both;
  both.AddContent(250, 60);
  both.AddContent(250, 60);
  Slider& h = both.view->HorizontalBar();
  EXPECT_EQ(h.GetTop(), 100 - kBarPicture);
  EXPECT_EQ(h.GetLeft(), 0);
  EXPECT_EQ(h.GetWidth(), 200);
  EXPECT_EQ(h.GetHeight(), line);
  EXPECT_EQ(both.view->VerticalBar().GetTop(), 0);
  EXPECT_EQ(both.view->VerticalBar().GetHeight(), 100 - line);  // stops above the horizontal bar
}

TEST(SubView, OffsetsFollowTheBarPositions) {
  Scene tall;
  for (int i = 0; i < 4; ++i) tall.AddContent(150, 40);  // 160 high
  const int line = ScopedMonoFonts::kLine;
  Slider& v = tall.view->VerticalBar();
  struct Case {
    float position;
    int offset;
  };
  // The travel counts the horizontal bar's height even while that bar is hidden.
  const Case vertical[] = {{0.0f, 0},
                           {0.009f, 0},
                           {0.01f, static_cast<int>(std::floor(0.01f * (line + 60)))},
                           {0.5f, static_cast<int>(std::floor(0.5f * (line + 60)))},
                           {1.0f, line + 60}};
  for (const Case& c : vertical) {
    v.SetPosition(c.position);
    EXPECT_EQ(tall.view->VerticalOffset(), c.offset) << c.position;
    EXPECT_EQ(tall.view->HorizontalOffset(), 0) << c.position;
  }

  Scene wide;
  wide.AddContent(250, 10);
  wide.view->HorizontalBar().SetPosition(1.0f);
  EXPECT_EQ(wide.view->HorizontalOffset(), 50);
  wide.AddContent(250, 100);  // now taller too: the shown vertical bar adds its width
  wide.view->HorizontalBar().SetPosition(1.0f);
  EXPECT_EQ(wide.view->HorizontalOffset(), line + 50);
}

TEST(SubView, ABarThatDisappearsGoesBackToTheStart) {
  Scene scene;
  for (int i = 0; i < 4; ++i) scene.AddContent(150, 40);
  scene.view->VerticalBar().SetPosition(1.0f);
  scene.view->DeleteChildren();
  scene.AddContent(150, 40);
  EXPECT_EQ(Bars(*scene.view), "none");
  EXPECT_FLOAT_EQ(scene.view->VerticalBar().GetPosition(), 0.0f);
  EXPECT_EQ(scene.view->VerticalOffset(), 0);
}

TEST(SubView, HitTestingLooksThroughTheOffsets) {
  Scene scene;
  for (int i = 0; i < 4; ++i) scene.AddContent(150, 40);
  MouseEventArgs at;
  at.x = kViewLeft + 20;
  at.y = kViewTop + 10;
  EXPECT_EQ(scene.form.FindControlAt(at), scene.view->Children()[0]);

  scene.view->VerticalBar().SetPosition(1.0f);
  const int shifted = 10 + scene.view->VerticalOffset();
  EXPECT_EQ(scene.form.FindControlAt(at)->Name(), "C" + std::to_string(shifted / 40));

  at.x = kViewLeft + 200 - 4;  // over the vertical bar: the bar, whatever lies under it
  EXPECT_EQ(scene.form.FindControlAt(at), &scene.view->VerticalBar());

  at.x = kViewLeft + 180;  // right of the content, left of the bar: the view itself
  EXPECT_EQ(scene.form.FindControlAt(at), scene.view.get());

  scene.view->Disable();
  at.x = kViewLeft + 20;
  EXPECT_EQ(scene.form.FindControlAt(at), scene.view.get());
}

TEST(SubView, ScrolledContentReadsThePointerWhereItIsDrawn) {
  // Pointer positions once reached a scrolled child without the scroll offsets, so a slider in a
  // scrolled view took a position from a point elsewhere. A click on the middle of the slider as
  // drawn must now set 0.5, whichever way the view scrolls.
  for (const bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    Scene scene;
    auto* slider = new Slider(scene.view.get(), "Slider", 0, 0, horizontal ? 400 : 16, horizontal ? 16 : 400,
                              horizontal);
    scene.view->AddContentChild(slider);
    Slider& bar = horizontal ? scene.view->HorizontalBar() : scene.view->VerticalBar();
    ASSERT_FALSE(bar.IsHidden());
    bar.SetPosition(0.5f);
    const int dx = scene.view->HorizontalOffset();
    const int dy = scene.view->VerticalOffset();
    ASSERT_GT(horizontal ? dx : dy, 0);
    // The slider's screen rectangle, and so its scissor box, moves with the content; the bar stays.
    EXPECT_EQ(slider->ScreenLeft(), kViewLeft - dx);
    EXPECT_EQ(slider->ScreenTopGL(), scene.view->ScreenTopGL() + dy);
    EXPECT_EQ(bar.ScreenLeft(), kViewLeft + bar.GetLeft());

    const int middle = 200;  // of the slider's 400 pixels, in content coordinates
    if (horizontal) {
      scene.input.LeftClickAt(kViewLeft + middle - dx, kViewTop + 8);
    } else {
      scene.input.LeftClickAt(kViewLeft + 8, kViewTop + middle - dy);
    }
    EXPECT_FLOAT_EQ(slider->GetPosition(), 0.5f);
    EXPECT_EQ(scene.form.Names(), "Slider Results");
  }
}

// Each child's screen position asked the view for its scroll offsets, and each offset measured the
// whole content again: a frame of a 20,000-line page cost 20,000 x 20,000 measures and the program
// froze. Now the content is measured when the view is laid out, and asking where a child is
// measures nothing; emptied, the content measures 0.
TEST(SubView, AChildsScreenPositionDoesNotMeasureTheContentAgain) {
  struct Measured : Control {
    Measured(Control* parent, int* measures) : Control(parent, "Row", 0, 0, 150, 40), measures(measures) {}
    int32_t GetHeight() override { return ++*measures, Control::GetHeight(); }
    int32_t GetWidth() override { return ++*measures, Control::GetWidth(); }
    int* measures;
  };
  Scene scene;
  int measures = 0;
  constexpr int kRows = 300;
  for (int i = 0; i < kRows; ++i) {
    auto* row = new Measured(scene.view.get(), &measures);
    scene.view->Content().Add(row);
    scene.view->AddChild(row);
  }
  scene.view->Relayout();
  EXPECT_EQ(scene.view->ContentHeight(), kRows * 40);
  scene.view->VerticalBar().SetPosition(0.5f);
  const int dy = scene.view->VerticalOffset();
  EXPECT_GT(dy, kRows * 40 / 2 - 100);

  measures = 0;
  for (Control* row : scene.view->Children()) {
    EXPECT_EQ(row->ScreenTopGL(), scene.view->ScreenTopGL() - row->GetTop() + dy);
    row->ScreenLeft();
  }
  EXPECT_EQ(measures, 0) << "where the rows are, asked of every row";

  scene.view->DeleteChildren();
  EXPECT_EQ(scene.view->ContentHeight(), 0);
}

TEST(SubView, ParentHearsOfABarAndThenOfTheView) {
  Scene scene;
  for (int i = 0; i < 4; ++i) scene.AddContent(150, 40);
  scene.input.LeftClickAt(kViewLeft + 200 - 4, kViewTop + 95);
  EXPECT_EQ(scene.form.Names(), "VerticalScrollbar Results");
  EXPECT_FLOAT_EQ(scene.view->VerticalBar().GetPosition(), 1.0f);

  scene.form.reports.clear();
  scene.input.LeftClickAt(kViewLeft + 180, kViewTop + 50);  // the view's background
  EXPECT_EQ(scene.form.Names(), "Results Results");
}

TEST(SubView, WheelScrollsOverTheBarOnly) {
  Scene scene;
  for (int i = 0; i < 4; ++i) scene.AddContent(150, 40);
  scene.input.MoveTo(kViewLeft + 180, kViewTop + 50);
  scene.input.Wheel(-2);  // over the background: consumed, no scrolling
  EXPECT_FLOAT_EQ(scene.view->VerticalBar().GetPosition(), 0.0f);
  scene.input.MoveTo(kViewLeft + 200 - 4, kViewTop + 50);
  scene.input.Wheel(-2);  // towards the user: down by 2/16
  EXPECT_FLOAT_EQ(scene.view->VerticalBar().GetPosition(), 0.125f);
}

TEST(SubView, ReorderingChangesDrawingOrderOnly) {
  Scene scene;
  Control* a = scene.AddContent(150, 10);
  Control* b = scene.AddContent(150, 10);
  Control* c = scene.AddContent(150, 10);
  auto order = [&] {
    std::string names;
    for (Control* child : scene.view->Children()) names += child->Name();
    return names;
  };
  scene.view->MoveChildForward(b);
  EXPECT_EQ(order(), "C1C0C2");
  scene.view->MoveChildForward(b);  // already in front: nothing
  EXPECT_EQ(order(), "C1C0C2");
  scene.view->MoveChildBackward(a);
  EXPECT_EQ(order(), "C1C2C0");
  scene.view->MoveChildBackward(a);  // already at the back
  EXPECT_EQ(order(), "C1C2C0");
  // The content keeps its stacking order.
  EXPECT_EQ(a->GetTop(), 0);
  EXPECT_EQ(b->GetTop(), 10);
  EXPECT_EQ(c->GetTop(), 20);
}

TEST(SubView, ContentIsDeletedWithTheViewOrOnRequest) {
  Scene scene;
  for (int i = 0; i < 3; ++i) scene.AddContent(150, 40);
  scene.view->DeleteChildren();
  EXPECT_EQ(scene.destroyed, 3);
  EXPECT_TRUE(scene.view->Children().empty());
  EXPECT_TRUE(scene.view->Content().Items().empty());

  scene.AddContent(150, 40);
  scene.AddContent(150, 40);
  scene.view.reset();
  EXPECT_EQ(scene.destroyed, 5);
  EXPECT_TRUE(scene.form.Children().empty());
}

}  // namespace

}  // namespace sub_view_test
