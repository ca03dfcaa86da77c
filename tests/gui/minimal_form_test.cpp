// Docking forms under a fake clock: hiding when idle, the slide steps, reversal, the tab, the
// floating look and back, what keeps a form open; pop-up forms closing on an outside click.
#include <gtest/gtest.h>

#include <memory>

#include "gui/CheckBox.h"
#include "gui/ChildActivationLog.h"
#include "gui/Menu.h"
#include "gui/MinimalForm.h"
#include "gui/PictureButton.h"
#include "gui/PopupForm.h"
#include "gui/RecordingControl.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "gui/VerticalLayout.h"
#include "platform/Clock.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace minimal_form_test {

namespace {

constexpr int64_t kFrame = 16;

// An 800 x 600 window; the form "Info" is 200 x 100 at left 100, shown and docked at the top with
// auto-hide, a control "Field" inside it. The pointer starts far from it.
struct Scene {
  explicit Scene(int32_t side = kDockTop) : state(&document) {
    form = std::make_unique<MinimalForm>(&document, "Info", 0, 100, 200, 100);
    form->SetText("Info");
    form->Show();
    form->SetDockSide(true, side);
    field = std::make_unique<RecordingControl>(form.get(), "Field", 30, 30, 50, 20);
    form->AddChild(field.get());
    input.MoveTo(700, 500);
    Frame();
  }
  void Frame() { document.Update(); }
  // Frames kFrame milliseconds apart until the form's dock state is `wanted` (at most 100 frames).
  int FramesUntil(int32_t wanted) {
    for (int frames = 1; frames <= 100; ++frames) {
      clock.Advance(kFrame);
      Frame();
      if (form->DockStateValue() == wanted) return frames;
    }
    return -1;
  }
  void IdleUntilHiding() {
    clock.Advance(kIdleBeforeHidingMs + 1);
    Frame();
  }

  ScopedMonoFonts font;
  platform::ScopedFakeClock clock{50000};
  ChildActivationLog document;
  ScopedGuiState state;
  std::unique_ptr<MinimalForm> form;
  std::unique_ptr<RecordingControl> field;
  ScriptedInput input;
};

TEST(MinimalForm, HidesAfterMoreThanASecondIdleAndSlidesOutInGrowingThenHalvingSteps) {
  Scene scene;
  EXPECT_EQ(scene.form->GetTop(), 0);
  scene.clock.Advance(kIdleBeforeHidingMs);
  scene.Frame();
  EXPECT_EQ(scene.form->DockStateValue(), kDockShown) << "exactly one second is not yet idle enough";
  scene.clock.Advance(1);
  scene.Frame();
  ASSERT_EQ(scene.form->DockStateValue(), kDockHiding);
  EXPECT_EQ(scene.form->SlideRemaining(), 3 - 100);

  // Every frame moves min(remaining, elapsed since the slide began), halved plus one above 2.
  const int tops[] = {-9, -26, -51, -75, -87, -93, -96, -97};
  for (int expected : tops) {
    scene.clock.Advance(kFrame);
    scene.Frame();
    EXPECT_EQ(scene.form->GetTop(), expected);
  }
  EXPECT_EQ(scene.form->DockStateValue(), kDockHidden);
  EXPECT_EQ(scene.form->SlideRemaining(), 0);
  scene.clock.Advance(5000);
  scene.Frame();
  EXPECT_EQ(scene.form->GetTop(), 3 - 100) << "only the 3-pixel strip stays in the window";
}

// A slide moved only in the frames that input or the caret's blink brought: a panel hiding or
// coming in crept along two steps a second, and stood half way in a still window. A sliding form
// now asks for frames of its own in every frame of its slide, and no longer once it rests.
TEST(MinimalForm, ASlidingFormAsksForFramesUntilItsSlideEnds) {
  Scene scene;
  TakeSlideFrameRequest();
  scene.clock.Advance(kFrame);
  scene.Frame();
  EXPECT_FALSE(TakeSlideFrameRequest()) << "shown, not yet idle for a second";
  scene.IdleUntilHiding();
  ASSERT_EQ(scene.form->DockStateValue(), kDockHiding);
  EXPECT_TRUE(TakeSlideFrameRequest()) << "the slide's first frame";
  int asked = 0, frames = 0;
  while (scene.form->DockStateValue() == kDockHiding && frames < 100) {
    scene.clock.Advance(kFrame);
    scene.Frame();
    ++frames;
    asked += TakeSlideFrameRequest();
  }
  EXPECT_EQ(scene.form->DockStateValue(), kDockHidden);
  EXPECT_EQ(asked, frames - 1) << "every frame of the slide but the one that ends it";
  scene.clock.Advance(kFrame);
  scene.Frame();
  EXPECT_FALSE(TakeSlideFrameRequest()) << "hidden, at rest";
}

TEST(MinimalForm, EverySideSlidesToItsStrip) {
  struct Case {
    int32_t side;
    int top, left;  // hidden place in the 800 x 600 window of a 200 x 100 form
  };
  const Case cases[] = {
      {kDockTop, 3 - 100, 100}, {kDockLeft, 0, 3 - 200}, {kDockBottom, 600 - 3, 100}, {kDockRight, 0, 800 - 3}};
  for (const Case& c : cases) {
    Scene scene(c.side);
    scene.IdleUntilHiding();
    ASSERT_GT(scene.FramesUntil(kDockHidden), 0) << "side " << c.side;
    EXPECT_EQ(scene.form->GetTop(), c.top) << "side " << c.side;
    EXPECT_EQ(scene.form->GetLeft(), c.left) << "side " << c.side;
  }
}

// Reversing by negating the distance still to go sent a form that had slid 26 of 97 pixels out 71
// pixels back in, 45 pixels past its place, until the next frame snapped it. It now slides back
// the distance it has gone and ends on its place.
TEST(MinimalForm, PointerOnTheFormWhileItSlidesOutReversesTheSlide) {
  Scene scene;
  scene.IdleUntilHiding();
  scene.clock.Advance(kFrame);
  scene.Frame();
  scene.clock.Advance(kFrame);
  scene.Frame();
  ASSERT_EQ(scene.form->GetTop(), -26);
  // On the visible part of the body. The first move onto it arrives marked handled (the control
  // the pointer left took it); the next one reverses the slide.
  scene.input.MoveTo(250, 40);
  EXPECT_EQ(scene.form->DockStateValue(), kDockHiding);
  scene.input.MoveTo(251, 40);
  EXPECT_EQ(scene.form->DockStateValue(), kDockShowing);
  EXPECT_EQ(scene.form->SlideRemaining(), 26);
  ASSERT_GT(scene.FramesUntil(kDockShown), 0);
  EXPECT_EQ(scene.form->GetTop(), 0);
}

// A control that asks the layout for its own height.
struct FixedHeightControl : Control {
  using Control::Control;
  int32_t MinimumHeight() override { return height; }
};

// The control panel, docked at the bottom, ended its slide in past the window's bottom edge: the
// slide went the distance taken at its start, but the layout that starts it grows the form (its
// margins become 10), and the window can change size while it slides. Every frame now goes
// towards where the form is shown then, never past it, and the slide ends on it.
TEST(MinimalForm, ASlideInEndsWhereTheFormIsShownWhenTheFormOrTheWindowChangesMeanwhile) {
  struct Case {
    const char* what;
    bool tallContent;         // content 90 high, laid out with margins 7: grows by 6 at the show
    int32_t windowHeightAt2;  // the window's height from the slide's second frame (0: unchanged)
  };
  const Case cases[] = {{"the form grows as it starts showing", true, 0},
                        {"the window gets shorter during the slide", false, 450}};
  for (const Case& c : cases) {
    Scene scene(kDockBottom);
    FixedHeightControl tall(scene.form.get(), "Tall", 0, 0, 180, 90);
    if (c.tallContent) {
      scene.form->Content()->Add(&tall);
      scene.form->Content()->AttachChildren();
      scene.form->Layout(7, 7);
    }
    scene.IdleUntilHiding();
    ASSERT_GT(scene.FramesUntil(kDockHidden), 0) << c.what;
    scene.form->StartShow();
    ASSERT_EQ(scene.form->DockStateValue(), kDockShowing) << c.what;
    for (int frame = 1; frame <= 100 && scene.form->DockStateValue() == kDockShowing; ++frame) {
      if (frame == 2 && c.windowHeightAt2 != 0) Toolkit().Window.Height = c.windowHeightAt2;
      scene.clock.Advance(kFrame);
      scene.Frame();
      const int32_t shown_top = Toolkit().Window.Height - scene.form->GetHeight();
      EXPECT_GE(scene.form->GetTop(), shown_top) << c.what << ", frame " << frame;
    }
    EXPECT_EQ(scene.form->DockStateValue(), kDockShown) << c.what;
    EXPECT_EQ(scene.form->Bottom(), Toolkit().Window.Height)
        << c.what << ": the slide's last frame";
    if (c.tallContent) scene.form->Content()->Clear(false);
  }
}

TEST(MinimalForm, PointerOnTheTabBringsAHiddenFormBack) {
  Scene scene;
  scene.IdleUntilHiding();
  ASSERT_GT(scene.FramesUntil(kDockHidden), 0);
  // The tab hangs below the strip: y 3 .. 3 + box height + 4, from the form's left edge.
  scene.input.MoveTo(100 + scene.form->TabLength() - 3, 3 + 8);
  EXPECT_EQ(scene.form->DockStateValue(), kDockShowing);
  ASSERT_GT(scene.FramesUntil(kDockShown), 0);
  EXPECT_EQ(scene.form->GetTop(), 0);
}

// The auto-hide box lies on the tab but is not drawn while the form is hidden; the pointer over
// it went to the box, and the form stayed out of the window. Every part of the tab brings it back.
TEST(MinimalForm, PointerOnTheBoxOfAHiddenFormsTabBringsItBack) {
  for (const int32_t side : {kDockTop, kDockLeft, kDockBottom, kDockRight}) {
    SCOPED_TRACE(side);
    Scene scene(side);
    scene.IdleUntilHiding();
    ASSERT_GT(scene.FramesUntil(kDockHidden), 0);
    CheckBox* box = scene.form->AutoHideBox();
    const int x = scene.form->GetLeft() + box->GetLeft() + box->GetWidth() / 2;
    const int y = scene.form->GetTop() + box->GetTop() + box->GetHeight() / 2;
    scene.input.MoveTo(x, y);
    scene.input.MoveTo(x + 1, y);
    EXPECT_EQ(scene.form->DockStateValue(), kDockShowing);
    EXPECT_GT(scene.FramesUntil(kDockShown), 0);
  }
}

TEST(MinimalForm, ClickOnTheTabSwitchesAutoHideAndTheBoxShowsTheOpposite) {
  Scene scene;
  CheckBox* box = scene.form->AutoHideBox();
  EXPECT_TRUE(scene.form->AutoHide());
  EXPECT_FALSE(box->IsChecked());
  const int tabY = 100 + 8;
  scene.input.LeftClickAt(100 + scene.form->TabLength() - 3, tabY);  // the tab, beside the box
  EXPECT_FALSE(scene.form->AutoHide());
  EXPECT_TRUE(box->IsChecked()) << "checked: the form stays shown";
  scene.input.MoveTo(700, 500);
  scene.IdleUntilHiding();
  EXPECT_EQ(scene.form->DockStateValue(), kDockShown);

  scene.input.LeftClickAt(100 + box->GetLeft() + 6, box->GetTop() + 6);  // the box itself
  EXPECT_TRUE(scene.form->AutoHide());
  EXPECT_FALSE(box->IsChecked());
}

TEST(MinimalForm, SwitchingAutoHideOffWhileHiddenShowsTheForm) {
  Scene scene;
  scene.IdleUntilHiding();
  ASSERT_GT(scene.FramesUntil(kDockHidden), 0);
  scene.form->SetAutoHide(false);
  scene.clock.Advance(kFrame);
  scene.Frame();
  EXPECT_EQ(scene.form->DockStateValue(), kDockShowing);
  ASSERT_GT(scene.FramesUntil(kDockShown), 0);
  EXPECT_EQ(scene.form->GetTop(), 0);
}

TEST(MinimalForm, HoverOrFocusOnADirectChildKeepsItOpenButFocusDeeperDoesNot) {
  {
    Scene scene;
    SetKeyboardFocus(scene.field.get());
    scene.IdleUntilHiding();
    scene.clock.Advance(5000);
    scene.Frame();
    EXPECT_EQ(scene.form->DockStateValue(), kDockShown) << "focus in a direct child";
  }
  {
    Scene scene;
    scene.input.MoveTo(100 + 35, 35);  // over the field
    ASSERT_TRUE(IsHoverControl(scene.field.get()));
    scene.IdleUntilHiding();
    EXPECT_EQ(scene.form->DockStateValue(), kDockShown) << "the pointer on a direct child";
  }
  {
    Scene scene;
    RecordingControl inner(scene.field.get(), "Inner", 0, 0, 10, 10);
    scene.field->AddChild(&inner);
    SetKeyboardFocus(&inner);
    scene.IdleUntilHiding();
    EXPECT_EQ(scene.form->DockStateValue(), kDockHiding) << "focus two levels down";
  }
}

TEST(MinimalForm, NotDockedNeverHides) {
  Scene scene(kNotDocked);
  EXPECT_FALSE(scene.form->AutoHide());
  scene.form->SetAutoHide(true);
  scene.IdleUntilHiding();
  scene.clock.Advance(5000);
  scene.Frame();
  EXPECT_EQ(scene.form->DockStateValue(), kDockShown);
  EXPECT_EQ(scene.form->GetTop(), 0);
  EXPECT_EQ(scene.form->GetLeft(), 100);
  MouseEventArgs belowTheForm;
  belowTheForm.x = 105;
  belowTheForm.y = 105;
  EXPECT_FALSE(scene.form->TabContains(belowTheForm));
}

TEST(MinimalForm, MovableFloatsAndTheMinimiseBoxDocksItExactlyWhereItWas) {
  Scene scene;
  // "Movable" from the context menu, opened by a right click on the form.
  scene.input.RightClickAt(250, 50);
  Menu* menu = scene.form->FormMenu();
  ASSERT_TRUE(menu->IsOpen());
  ASSERT_EQ(menu->Items().size(), 1u);
  EXPECT_EQ(menu->Items()[0]->Text(), "Movable");
  menu->Items()[0]->Click();
  EXPECT_FALSE(menu->IsOpen());
  ASSERT_TRUE(scene.form->IsFloating());
  EXPECT_EQ(scene.form->GetHeight(), 120);

  // It floats: the title bar drags it anywhere, and the minimise box shows.
  scene.Frame();
  EXPECT_FALSE(scene.form->MinimizeBox()->IsHidden());
  EXPECT_TRUE(scene.form->AutoHideBox()->IsHidden());
  scene.input.LeftDrag(200, 12, 300, 212, 100);
  EXPECT_EQ(scene.form->GetLeft(), 200);
  EXPECT_EQ(scene.form->GetTop(), 200);

  scene.input.LeftClickAt(200 + 10 + 10, 200 + 10);  // the minimise box at (0, 10) of the form
  EXPECT_FALSE(scene.form->IsFloating());
  EXPECT_FALSE(scene.form->AutoHide());
  EXPECT_EQ(scene.form->DockStateValue(), kDockShown);
  EXPECT_EQ(scene.form->GetLeft(), 100);
  EXPECT_EQ(scene.form->GetTop(), 0);
  EXPECT_EQ(scene.form->GetWidth(), 200);
  EXPECT_EQ(scene.form->GetHeight(), 100);
  scene.Frame();
  EXPECT_TRUE(scene.form->MinimizeBox()->IsHidden());
}

TEST(MinimalForm, FloatingFormKeepsFiftyPixelsInTheWindow) {
  Scene scene;
  scene.form->MakeFloating();
  struct Case {
    int top, left;
    int keptTop, keptLeft;
  };
  const Case cases[] = {
      {-30, -500, 0, 50 - 200}, {700, 900, 600 - 50, 800 - 50}, {1, 49 - 200, 1, 50 - 200}, {300, 300, 300, 300}};
  for (const Case& c : cases) {
    scene.form->SetTop(c.top);
    scene.form->SetLeft(c.left);
    scene.Frame();
    EXPECT_EQ(scene.form->GetTop(), c.keptTop) << c.top << ", " << c.left;
    EXPECT_EQ(scene.form->GetLeft(), c.keptLeft) << c.top << ", " << c.left;
  }
}

TEST(MinimalForm, DraggingTheTabMovesTheFormAlongItsEdgeOnly) {
  Scene scene;
  // Pressed on the tab right of its box, dragged 60 to the right and 20 down in 1-pixel steps.
  scene.input.LeftDrag(120, 108, 180, 128, 60);
  EXPECT_EQ(scene.form->GetLeft(), 160);
  scene.Frame();
  EXPECT_EQ(scene.form->GetTop(), 0);
}

TEST(MinimalForm, SetContentSizesTheFormToTheControl) {
  Scene scene(kNotDocked);
  int destroyed = 0;
  auto* first = new RecordingControl(scene.form.get(), "First", 0, 0, 150, 60, &destroyed);
  scene.form->SetContent(first);
  EXPECT_EQ(scene.form->GetWidth(), 170);
  EXPECT_EQ(scene.form->GetHeight(), 80);
  EXPECT_EQ(first->GetTop(), 10);
  EXPECT_EQ(first->GetLeft(), 10);
  EXPECT_EQ(first->GetParent(), scene.form.get());

  auto* second = new RecordingControl(scene.form.get(), "Second", 0, 0, 300, 200, &destroyed);
  scene.form->SetContent(second);
  EXPECT_EQ(destroyed, 1) << "the previous content is deleted";
  EXPECT_EQ(scene.form->GetWidth(), 320);
  EXPECT_EQ(scene.form->GetHeight(), 220);
  scene.form->Content()->Clear(true);  // forms never delete their content themselves
}

// A document with a pop-up 200 x 150 at (100, 100) that catches every click, holding a control
// "Choice" at (30, 30) of it.
struct PopupScene {
  PopupScene() : state(&document) {
    popup = std::make_unique<PopupForm>(&document, "Results", 100, 100, 200, 150);
    popup->SetAlwaysHit(true);
    choice = std::make_unique<RecordingControl>(popup.get(), "Choice", 30, 30, 50, 20);
    popup->AddChild(choice.get());
  }
  ScopedMonoFonts font;
  ChildActivationLog document;
  ScopedGuiState state;
  std::unique_ptr<PopupForm> popup;
  std::unique_ptr<RecordingControl> choice;
  ScriptedInput input;
};

TEST(PopupForm, TheShowingClickKeepsItOpenTheNextOutsideClickClosesIt) {
  PopupScene scene;
  scene.popup->Show();  // as a click handler would, before the click's release is dispatched
  scene.input.LeftClickAt(600, 500);
  EXPECT_FALSE(scene.popup->IsHidden()) << "the click that showed it";
  scene.document.Update();
  EXPECT_FALSE(scene.popup->JustShown());
  scene.input.LeftClickAt(600, 500);
  EXPECT_TRUE(scene.popup->IsHidden());
}

TEST(PopupForm, ClicksInsideReachTheChildAndKeepItOpen) {
  PopupScene scene;
  scene.popup->Show();
  scene.document.Update();
  scene.input.LeftClickAt(100 + 40, 100 + 40);
  EXPECT_EQ(scene.choice->Trace(), "move left-click move");
  scene.input.LeftClickAt(100 + 150, 100 + 100);  // its own body
  EXPECT_FALSE(scene.popup->IsHidden());
  scene.input.LeftDrag(600, 500, 620, 520, 2);  // a drag outside ends as a click outside
  EXPECT_TRUE(scene.popup->IsHidden());
}

}  // namespace

}  // namespace minimal_form_test
