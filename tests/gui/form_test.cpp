// Forms: width rounding, title-bar and margin hit rows, layout growth within the window, cursors,
// moving and resizing through the real input dispatch, the keep-in-window clamps, the close box,
// showing from a menu, and the exact XML state. DefaultFont: 8 pixels a character, line 18.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "gui/Button.h"
#include "gui/CursorShape.h"
#include "gui/Form.h"
#include "gui/PictureButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "support/FakeCursorSink.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace form_test {

namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

class FormTest : public testing::Test {
 protected:
  ScopedMonoFonts font_;
  Control root_{nullptr, "Document", 0, 0, kWindowWidth, kWindowHeight};
  ScopedGuiState gui_{&root_, kWindowWidth, kWindowHeight};
  ScriptedInput input_;
};

MouseEventArgs At(double x, double y) {
  MouseEventArgs event;
  event.x = x;
  event.y = y;
  return event;
}

TEST_F(FormTest, ConstructionRoundsTheWidthUpToAMultipleOfFourAndStartsHiddenAtTheBack) {
  struct Case {
    int width, expected;
  };
  for (const Case& c : {Case{301, 304}, Case{300, 300}, Case{302, 304}, Case{1, 4}, Case{-5, 0}}) {
    Form form(nullptr, "F", 0, 0, c.width, 100, false);
    EXPECT_EQ(form.GetWidth(), c.expected) << c.width;
  }
  Form first(&root_, "First", 0, 0, 100, 100, false);
  Form second(&root_, "Second", 0, 0, 100, 100, true);
  EXPECT_TRUE(second.IsHidden());
  ASSERT_EQ(root_.Children().size(), 2u);
  EXPECT_EQ(root_.Children()[1], &second);
  ASSERT_NE(second.CloseBox(), nullptr);
  EXPECT_EQ(second.CloseBox()->Name(), "CloseBox");
  EXPECT_EQ(second.CloseBox()->Tooltip(), "Close the report window.");
  EXPECT_EQ(second.CloseBox()->GetLeft(), 100 - 40);
  EXPECT_EQ(second.CloseBox()->GetWidth(), 36);
  EXPECT_EQ(second.CloseBox()->GetHeight(), 20);
  EXPECT_EQ(second.CloseBox()->GetParent(), &second);
}

TEST_F(FormTest, HitRowsAreStrictAndMeasuredFromTheFormsCorner) {
  Form form(nullptr, "F", 100, 200, 300, 200, false);  // margins 10
  struct Case {
    double dx, dy;
    bool title, top, left, right, bottom;
  };
  const Case cases[] = {
      {50, 0, false, false, false, false, false},   // the top edge itself
      {50, 1, true, true, false, false, false},
      {50, 9.5, true, true, false, false, false},
      {50, 10, true, false, false, false, false},
      {50, 23, true, false, false, false, false},
      {50, 23.9, true, false, false, false, false},
      {50, 24, false, false, false, false, false},
      {0, 50, false, false, false, false, false},
      {5, 50, false, false, true, false, false},
      {10, 50, false, false, false, false, false},
      {290, 50, false, false, false, false, false},
      {295, 195, false, false, false, true, true},
      {300, 195, false, false, false, false, true},
      {150, 200, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const MouseEventArgs e = At(200 + c.dx, 100 + c.dy);
    EXPECT_EQ(form.InTitleBar(e), c.title) << c.dx << ", " << c.dy;
    EXPECT_EQ(form.InTopMargin(e), c.top) << c.dx << ", " << c.dy;
    EXPECT_EQ(form.InLeftMargin(e), c.left) << c.dx << ", " << c.dy;
    EXPECT_EQ(form.InRightMargin(e), c.right) << c.dx << ", " << c.dy;
    EXPECT_EQ(form.InBottomMargin(e), c.bottom) << c.dx << ", " << c.dy;
  }
}

TEST_F(FormTest, LayoutPlacesTheContentAndGrowsTheFormWithinTheWindow) {
  struct Case {
    int formWidth, formHeight;
    int contentWidth, contentHeight;  // one fixed-size button
    int width, height;                // after Layout(10, 10)
  };
  const Case cases[] = {
      {400, 300, 100, 50, 400, 300},   // room enough: never shrinks
      {100, 60, 300, 200, 320, 244},   // grows to content + margins (+ 24 title bar)
      {100, 60, 900, 700, 776, 576},   // but never beyond the window - 24
      {1000, 900, 10, 10, 776, 576},   // a form larger than the window comes down to it
  };
  for (const Case& c : cases) {
    Form form(nullptr, "F", 0, 0, c.formWidth, c.formHeight, true);
    Button button(&form, "Fixed", 0, 0, "");
    button.SetBounds(0, 0, c.contentWidth, c.contentHeight);
    form.Content()->Add(&button);
    form.Layout(10, 10);
    EXPECT_EQ(form.GetWidth(), c.width);
    EXPECT_EQ(form.GetHeight(), c.height);
    EXPECT_EQ(button.GetTop(), 10 + 24);
    EXPECT_EQ(button.GetLeft(), 10);
    EXPECT_EQ(form.CloseBox()->GetLeft(), form.GetWidth() - 10 - 36);
    EXPECT_EQ(form.CloseBox()->GetTop(), 0);
  }
  Form margins(nullptr, "F", 0, 0, 200, 200, false);
  Button button(&margins, "Fixed", 0, 0, "");
  margins.Content()->Add(&button);
  margins.Layout(3, 7);
  EXPECT_EQ(margins.MarginX(), 3);
  EXPECT_EQ(margins.MarginY(), 7);
  EXPECT_EQ(button.GetTop(), 7 + 24);
  EXPECT_EQ(button.GetLeft(), 3);
}

TEST_F(FormTest, TheCursorShowsWhatADragThereWouldDo) {
  auto* form = new Form(&root_, "F", 100, 100, 200, 200, false);  // 100..300 x 100..300
  form->SetResizable(true, true, false, true);
  form->Show();
  FakeCursorSink cursors;
  struct Case {
    int x, y, cursor;
  };
  const Case cases[] = {
      {200, 110, kMoveCursor},
      {105, 200, kSizeWECursor},    {295, 200, kSizeWECursor},
      {105, 295, kSizeNESWCursor},  {295, 295, kSizeNWSECursor},
      {200, 295, kSizeNSCursor},    {200, 200, kArrowCursor},
  };
  for (const Case& c : cases) {
    input_.MoveTo(c.x, c.y);
    EXPECT_EQ(cursors.Last(), c.cursor) << c.x << ", " << c.y;
  }
  form->SetMovable(false, false);
  input_.MoveTo(200, 111);
  EXPECT_EQ(cursors.Last(), kArrowCursor);  // the title bar only moves a movable form
  delete form;
}

TEST_F(FormTest, ATitleBarDragMovesTheFormAndAResizeDragGoesOnOutsideTheMargin) {
  auto* form = new Form(&root_, "F", 100, 100, 200, 200, false);
  form->SetResizable(false, true, false, false);
  form->Show();

  input_.LeftDrag(150, 110, 190, 140, 4);
  EXPECT_EQ(form->GetLeft(), 140);
  EXPECT_EQ(form->GetTop(), 130);

  // Press in the right margin (x 335), first step stays in it, then far outside.
  input_.MoveTo(335, 250);
  input_.LeftDown();
  input_.MoveBy(2, 0);
  input_.MoveBy(48, 60);
  input_.LeftUp();
  EXPECT_EQ(form->GetWidth(), 250);
  EXPECT_EQ(form->GetHeight(), 200);
  EXPECT_EQ(form->GetLeft(), 140);

  // A move without a button ends the resize: a drag in the body changes nothing.
  input_.LeftDrag(250, 250, 280, 250, 3);
  EXPECT_EQ(form->GetWidth(), 250);
  EXPECT_EQ(form->GetLeft(), 140);
  delete form;
}

TEST_F(FormTest, DragsKeepAMovableFormReachable) {
  struct Case {
    int dx, dy;
    int left, top;
  };
  // Form 200 wide at (100, 100), margins 10; window 800 x 600.
  const Case cases[] = {
      {-1000, 0, 10 - 200, 100},      // at least marginX pixels stay in at the left
      {-290, 0, 10 - 200, 100},       // exactly at the bound
      {-289, 0, -189, 100},
      {2000, 0, 800 - 10, 100},       // never starts right of window width - marginY
      {0, -1000, 100, -12},
      {0, 5000, 100, 600 - 12},
      {13, -7, 113, 93},
  };
  for (const Case& c : cases) {
    Form form(&root_, "F", 100, 100, 200, 200, false);
    MouseEventArgs drag = At(150, 110);
    drag.dx = c.dx;
    drag.dy = c.dy;
    drag.leftDown = true;
    form.OnLeftDrag(drag);
    EXPECT_TRUE(drag.handled);
    EXPECT_EQ(form.GetLeft(), c.left) << c.dx << ", " << c.dy;
    EXPECT_EQ(form.GetTop(), c.top) << c.dx << ", " << c.dy;
  }
}

TEST_F(FormTest, AFormMovableOneWayNeverDriftsTheOtherWay) {
  // A form that may only move vertically keeps its left on every drag step, not only the first.
  Form form(&root_, "F", 100, 100, 200, 200, false);
  form.SetMovable(false, true);
  for (int step = 0; step < 3; ++step) {
    MouseEventArgs drag = At(150, 110 + 10 * step);
    drag.dx = 25;
    drag.dy = 10;
    drag.leftDown = true;
    form.OnLeftDrag(drag);
  }
  EXPECT_EQ(form.GetLeft(), 100);
  EXPECT_EQ(form.GetTop(), 130);
}

TEST_F(FormTest, TheCloseBoxHidesTheFormAndAClickBringsAFormToTheFront) {
  auto* back = new Form(&root_, "Back", 100, 100, 200, 200, true);
  auto* front = new Form(&root_, "Front", 400, 400, 200, 200, false);
  back->Show();
  front->Show();
  ASSERT_EQ(root_.Children()[0], front);
  Control focused(nullptr);
  SetKeyboardFocus(&focused);

  input_.LeftClickAt(200, 250);
  EXPECT_EQ(root_.Children()[0], back);
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr);

  // The close box sticks out above nothing here, but it belongs to the form.
  const int closeX = 100 + back->CloseBox()->GetLeft() + 5;
  input_.LeftClickAt(closeX, 105);
  EXPECT_TRUE(back->IsHidden());
  EXPECT_FALSE(front->IsHidden());
  delete front;
  delete back;
}

// A form laid out while the window was a pixel high stayed a bare frame once the window had grown
// again: Layout cut it to the window and only ever grew it back to its content's minimum. Now the
// window's room cuts the form's own size, which the next Layout gives back; a size given from
// outside meanwhile (the user's drag) becomes its own.
TEST_F(FormTest, AFormCutByTheWindowGetsItsSizeBackWhenTheWindowGrows) {
  Form form(nullptr, "F", 0, 0, 400, 300, true);
  Button button(&form, "Fixed", 0, 0, "");
  button.SetBounds(0, 0, 100, 50);
  form.Content()->Add(&button);
  form.Layout(10, 10);
  const struct {
    int windowWidth, windowHeight;
    int width, height;
  } steps[] = {
      {kWindowWidth, 1, 400, 0},                        // cut to nothing
      {300, 200, 276, 176},                             // cut to the window - 24
      {kWindowWidth, kWindowHeight, 400, 300},          // its own size back
  };
  for (const auto& step : steps) {
    Toolkit().Window.Width = step.windowWidth;
    Toolkit().Window.Height = step.windowHeight;
    form.Layout(10, 10);
    EXPECT_EQ(form.GetWidth(), step.width) << step.windowWidth << " x " << step.windowHeight;
    EXPECT_EQ(form.GetHeight(), step.height) << step.windowWidth << " x " << step.windowHeight;
  }
  form.SetHeight(250);  // the user's drag
  form.Layout(10, 10);
  Toolkit().Window.Height = 100;
  form.Layout(10, 10);
  Toolkit().Window.Height = kWindowHeight;
  form.Layout(10, 10);
  EXPECT_EQ(form.GetHeight(), 250);
}

TEST_F(FormTest, ToggleVisibleFlipsAndBringsTheFormBackIntoTheWindow) {
  struct Case {
    int top, left;
    int expectedTop, expectedLeft;
  };
  // Form 200 wide; window 800 x 600.
  const Case cases[] = {
      {50, 50, 50, 50},
      {-1, 50, 0, 50},
      {589, 50, 589, 50},
      {590, 50, 0, 50},       // within 10 pixels of the bottom
      {50, -100, 50, -100},   // its middle is still inside
      {50, -101, 50, 0},
      {50, 700, 50, 700},
      {50, 701, 50, 0},
  };
  for (const Case& c : cases) {
    Form form(&root_, "F", c.top, c.left, 200, 100, false);
    form.ToggleVisible();
    EXPECT_FALSE(form.IsHidden());
    EXPECT_EQ(form.GetTop(), c.expectedTop) << c.top << ", " << c.left;
    EXPECT_EQ(form.GetLeft(), c.expectedLeft) << c.top << ", " << c.left;
    form.ToggleVisible();
    EXPECT_TRUE(form.IsHidden());
  }
}

std::string Print(const TiXmlNode& node) {
  TiXmlPrinter printer;
  node.Accept(&printer);
  return printer.Str();
}

TEST_F(FormTest, StateIsWrittenAsTheFormElementHoldingItsBaseElement) {
  Form form(&root_, "LightingForm", 120, 40, 200, 100, false);
  form.SetText("Lighting");
  form.Show();
  TiXmlElement parent("Forms");
  ASSERT_TRUE(form.SaveOrLoadState(true, 0, &parent));
  EXPECT_EQ(Print(parent),
            "<Forms>\n"
            "    <LightingForm>\n"
            "        <LightingFormBase Hidden=\"0\" Modal=\"0\" Top=\"120\" Left=\"40\" Text=\"Lighting\" />\n"
            "    </LightingForm>\n"
            "</Forms>\n");

  // A subclass that writes more passes the form's own element: no second element.
  TiXmlElement own("LightingForm");
  form.SetModal(true);
  form.Hide();
  ASSERT_TRUE(form.SaveOrLoadState(true, 0, &own));
  EXPECT_EQ(Print(own),
            "<LightingForm>\n"
            "    <LightingFormBase Hidden=\"1\" Modal=\"1\" Top=\"120\" Left=\"40\" Text=\"Lighting\" />\n"
            "</LightingForm>\n");
  EXPECT_FALSE(form.SaveOrLoadState(true, 0, nullptr));

  Form restored(&root_, "LightingForm", 0, 0, 200, 100, false);
  ASSERT_TRUE(restored.SaveOrLoadState(false, 0, &parent));
  EXPECT_FALSE(restored.IsHidden());
  EXPECT_FALSE(restored.Modal());
  EXPECT_EQ(restored.GetTop(), 120);
  EXPECT_EQ(restored.GetLeft(), 40);
  EXPECT_EQ(restored.Text(), "Lighting");
  ASSERT_TRUE(restored.SaveOrLoadState(false, 0, &own));  // the form's element itself
  EXPECT_TRUE(restored.IsHidden());
  EXPECT_TRUE(restored.Modal());
}

TEST_F(FormTest, LoadingIgnoresNonNumbersAndMissingPartsOfTheState) {
  TiXmlDocument document;
  document.Parse(
      "<Forms>"
      "<SearchForm><SearchFormBase Hidden=\"yes\" Top=\"abc\" Left=\"12x\" /></SearchForm>"
      "<EmptyForm />"
      "</Forms>");
  ASSERT_FALSE(document.Error()) << document.ErrorDesc();
  TiXmlElement* forms = document.RootElement();

  Form search(&root_, "SearchForm", 70, 80, 200, 100, false);
  search.SetText("Search");
  ASSERT_TRUE(search.SaveOrLoadState(false, 0, forms));
  EXPECT_TRUE(search.IsHidden());      // "yes" is no number
  EXPECT_EQ(search.GetTop(), 70);      // letters keep the top
  EXPECT_EQ(search.GetLeft(), 12);     // a number at the start is read
  EXPECT_EQ(search.Text(), "");        // a missing "Text" empties the caption

  Form empty(&root_, "EmptyForm", 5, 6, 200, 100, false);
  empty.SetText("Kept");
  EXPECT_TRUE(empty.SaveOrLoadState(false, 0, forms));  // no base element: nothing changes
  EXPECT_EQ(empty.Text(), "Kept");
  EXPECT_EQ(empty.GetTop(), 5);

  Form absent(&root_, "AbsentForm", 5, 6, 200, 100, false);
  absent.SetText("Kept");
  EXPECT_FALSE(absent.SaveOrLoadState(false, 0, forms));
  EXPECT_EQ(absent.Text(), "Kept");
}

}  // namespace

}  // namespace form_test
