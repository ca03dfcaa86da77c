// The input dispatch, driven by window messages through the scripted input driver.
#include <gtest/gtest.h>

#include "gui/CursorShape.h"
#include "gui/InputDispatch.h"
#include "gui/RecordingControl.h"
#include "gui/ToolkitContext.h"
#include "platform/Clock.h"
#include "platform/VirtualKeys.h"
#include "support/FakeCursorSink.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace input_dispatch_test {

namespace {

// A window 800 x 600 with two controls side by side: A at x 100..200, B at x 300..400, both at
// y 100..200, inside a form at (50, 20) so that local coordinates differ from window coordinates.
struct Scene {
  Scene() : state(&root) {
    root.AddChild(&form);
    form.AddChild(&a);
    form.AddChild(&b);
  }
  RecordingControl root{nullptr, "root", 0, 0, 800, 600};
  RecordingControl form{nullptr, "form", 20, 50, 700, 500};
  RecordingControl a{nullptr, "A", 80, 50, 100, 100};
  RecordingControl b{nullptr, "B", 80, 250, 100, 100};
  ScopedGuiState state;
  ScriptedInput input;
};

}  // namespace

// A script over control B -> the handler calls B receives (after the first move onto it):
//   "P R"      -> left-click, then the release again as a move naming the left button
//   "P M3 R"   -> three left drags (the first starts the drag), the release as the drag's end,
//                 then the release as a move; no click
//   right button likewise
TEST(MouseDispatch, ClicksAndDragsAreDerivedFromPressMovesRelease) {
  struct Case {
    const char* script;
    bool right;
    int moves;
    const char* trace;
  } cases[] = {
      {"P R", false, 0, "move left-click move"},
      {"P M3 R", false, 3, "move left-drag left-drag left-drag left-drag move"},
      {"RP RR", true, 0, "move right-click move"},
      {"RP M2 RR", true, 2, "move right-drag right-drag right-drag move"},
  };
  for (const Case& k : cases) {
    Scene s;
    s.input.MoveTo(350, 150);
    k.right ? s.input.RightDown() : s.input.LeftDown();
    for (int i = 0; i < k.moves; ++i) s.input.MoveBy(2, 1);
    k.right ? s.input.RightUp() : s.input.LeftUp();
    EXPECT_EQ(s.b.Trace(), k.trace) << k.script;
    EXPECT_EQ(s.a.Trace(), "") << k.script;

    const std::vector<HandlerCall>& calls = s.b.calls;
    const HandlerCall& release = calls[calls.size() - 2];
    const HandlerCall& after = calls.back();
    EXPECT_EQ(release.kind, k.right ? MouseEventKind::RightRelease : MouseEventKind::LeftRelease) << k.script;
    EXPECT_EQ(release.dragEnded, k.moves > 0) << k.script;
    EXPECT_EQ(after.kind, MouseEventKind::Move) << k.script;
    EXPECT_EQ(after.leftChanged, !k.right) << k.script;
    EXPECT_EQ(after.rightChanged, k.right) << k.script;
    if (k.moves > 0) {
      EXPECT_EQ(calls[1].dragStarted, !k.right) << "only a left drag has a start flag";
      EXPECT_FALSE(calls[2].dragStarted) << k.script;
    }
    EXPECT_EQ(s.root.Children().front(), &s.form) << "a release raises the chain";
    EXPECT_EQ(s.form.Children().front(), &s.b) << "B was behind A before the release";
    EXPECT_FALSE(Toolkit().Input.dragging);
  }
}

TEST(MouseDispatch, AControlThatGotThePressKeepsTheEventsOutsideIt) {
  Scene s;
  s.input.MoveTo(150, 150);
  s.input.LeftDown();
  EXPECT_TRUE(Toolkit().Input.dragging);
  s.input.MoveTo(350, 150);  // over B now
  s.input.MoveTo(600, 400);  // over nothing
  s.input.LeftUp();
  EXPECT_EQ(s.a.Trace(), "move left-drag left-drag left-drag move");
  EXPECT_TRUE(s.a.calls[3].dragEnded);
  EXPECT_EQ(s.a.calls[1].x, 300) << "in A's parent space: window x 350 - form left 50";
  EXPECT_EQ(s.b.Trace(), "") << "B never saw the drag";
  EXPECT_EQ(Toolkit().Hover, &s.a) << "the hover changes with the next move";
  s.input.MoveBy(1, 0);
  EXPECT_EQ(Toolkit().Hover, &s.form);
}

TEST(MouseDispatch, LeavingAControlNotifiesItOnceThenTheNewOneGetsAHandledEvent) {
  FakeCursorSink cursor;
  Scene s;
  s.input.MoveTo(150, 150);
  s.a.calls.clear();
  s.input.MoveTo(350, 150);
  ASSERT_EQ(s.a.Trace(), "move");
  EXPECT_EQ(s.a.calls[0].x, 350) << "the leaving notice carries the new position, in window space";
  EXPECT_FALSE(s.a.calls[0].handledOnEntry);
  ASSERT_EQ(s.b.Trace(), "move");
  EXPECT_TRUE(s.b.calls[0].handledOnEntry) << "A's default move marked the event handled";
  EXPECT_EQ(Toolkit().Hover, &s.b);
  s.input.MoveBy(1, 0);
  EXPECT_EQ(s.a.Trace(), "move") << "A is told once";
  EXPECT_EQ(s.b.Trace(), "move move");
  EXPECT_FALSE(s.b.calls[1].handledOnEntry);
  EXPECT_EQ(cursor.Last(), kArrowCursor);
}

// The agreement's Accept button hides with its form under the pointer and stayed the hover
// control; told that the pointer left it, it marked the first move after Accept handled, and the
// scene beneath ignored that move. Now a hidden hover control (or one in a hidden form) is not
// told, and the new target gets the move unhandled.
TEST(MouseDispatch, AHiddenHoverControlIsNotToldAndTheNewTargetGetsTheMoveUnhandled) {
  for (const bool hide_form : {false, true}) {
    SCOPED_TRACE(hide_form ? "the form hidden" : "the control hidden");
    Scene s;
    s.input.MoveTo(150, 150);
    ASSERT_EQ(Toolkit().Hover, &s.a);
    s.a.calls.clear();
    if (hide_form)
      s.form.Hide();
    else
      s.a.Hide();
    s.input.MoveBy(1, 0);  // the pointer has not moved off A's place, only A went
    EXPECT_EQ(s.a.Trace(), "");
    const Control* expected = hide_form ? &s.root : &s.form;
    EXPECT_EQ(Toolkit().Hover, expected);
    const RecordingControl& target = hide_form ? s.root : s.form;
    ASSERT_FALSE(target.calls.empty());
    EXPECT_EQ(target.calls.back().handler, "move");
    EXPECT_FALSE(target.calls.back().handledOnEntry);
  }
}

TEST(MouseDispatch, TheHoverStartTimeOnlyChangesWithTheHoverControl) {
  platform::ScopedFakeClock clock(10000);
  Scene s;
  s.input.MoveTo(150, 150);
  EXPECT_EQ(Toolkit().HoverStartSeconds, 10);
  clock.Advance(5000);
  s.input.MoveBy(1, 1);
  EXPECT_EQ(Toolkit().HoverStartSeconds, 10);
  s.input.MoveTo(350, 150);
  EXPECT_EQ(Toolkit().HoverStartSeconds, 15);
}

TEST(MouseDispatch, WheelStepsReachTheControlUnderThePointer) {
  Scene s;
  s.input.MoveTo(350, 150);
  s.input.Wheel(+1);
  s.input.Wheel(-1);
  EXPECT_EQ(s.b.Trace(), "move wheel wheel");
  EXPECT_EQ(s.b.calls[1].wheel, 1);
  EXPECT_EQ(s.b.calls[2].wheel, -1);
  EXPECT_EQ(s.b.calls[1].kind, MouseEventKind::Wheel);
}

TEST(MouseDispatch, XIsFoldedForStereo) {
  struct Case {
    int width;
    bool twoView;
    int x, expected;
  } cases[] = {
      {800, false, 900, 100},  // side by side: the right half maps onto the left one
      {800, false, 799, 799},
      {800, false, 800, 0},
      {800, true, 300, 600},   // two-view: each half holds the whole tree squeezed
      {800, true, 500, 200},   // 1000 - 800
      {800, true, 400, 800},   // equal to the width: not folded again
  };
  for (const Case& k : cases) {
    RecordingControl root(nullptr, "root", 0, 0, 5000, 5000);
    ScopedGuiState state(&root, k.width, 600);
    Toolkit().Window.TwoView = k.twoView;
    ScriptedInput input;
    input.MoveTo(k.x, 10);
    ASSERT_EQ(root.calls.size(), 1u);
    EXPECT_EQ(root.calls[0].x, k.expected) << "x " << k.x << " two-view " << k.twoView;
    EXPECT_EQ(Toolkit().Input.current.x, k.expected);
  }
}

TEST(MouseDispatch, PositionsLeftOfTheWindowArriveAsLargeValues) {
  RecordingControl root(nullptr, "root", 0, 0, 100000, 100000);
  ScopedGuiState state(&root, 0, 600);  // width 0: no fold
  ScriptedInput input;
  input.MoveTo(-1, 5);
  EXPECT_EQ(Toolkit().Input.current.x, 65535);
}

TEST(MouseDispatch, TheCaptureControlSeesEveryEventFirstAndTheRootGetsWhatItLeaves) {
  Scene s;
  struct Menuish : RecordingControl {
    using RecordingControl::RecordingControl;
    void DispatchMouse(MouseEventArgs& e) override {
      ++seen;
      if (e.kind == MouseEventKind::Wheel) e.handled = true;  // takes wheels only
    }
    int seen = 0;
  } menu(nullptr, "menu", 0, 0, 10, 10);
  Toolkit().Input.capture = &menu;
  s.input.MoveTo(350, 150);  // over B
  EXPECT_EQ(Toolkit().Hover, &menu);
  s.input.LeftDown();
  s.input.LeftUp();
  EXPECT_EQ(menu.seen, 4) << "move, press, release, release-as-move";
  EXPECT_EQ(s.b.Trace(), "") << "the capture keeps B from the click";
  EXPECT_EQ(s.root.Trace(), "move left-click move") << "left unhandled, so the root got it";
  s.input.Wheel(1);
  EXPECT_EQ(menu.seen, 5);
  EXPECT_EQ(s.root.Trace(), "move left-click move") << "a handled event stops at the capture";
  Toolkit().Input.capture = nullptr;
}

TEST(MouseDispatch, PreDispatchSeesEveryEventAndPressIsRemembered) {
  struct Root : RecordingControl {
    using RecordingControl::RecordingControl;
    void PreDispatch(MouseEventArgs&) override { ++preDispatched; }
    int preDispatched = 0;
  } root(nullptr, "root", 0, 0, 800, 600);
  ScopedGuiState state(&root);
  ScriptedInput input;
  input.MoveTo(10, 20);
  input.LeftDown();
  input.MoveTo(30, 40);
  input.LeftUp();
  EXPECT_EQ(root.preDispatched, 5);
  EXPECT_EQ(Toolkit().Input.press.x, 10);
  EXPECT_EQ(Toolkit().Input.press.y, 20);
  EXPECT_TRUE(Toolkit().Input.press.leftDown);
  EXPECT_EQ(Toolkit().Input.previous.kind, MouseEventKind::Move) << "the release's second dispatch";
  EXPECT_EQ(Toolkit().Input.previous.x, 30);
}

TEST(MouseDispatch, WithoutARootEveryQueuedMessageIsDropped) {
  ScopedGuiState state(nullptr);
  QueueMouseMessage({platform::msg::kMouseMove, 0, 0});
  QueueMouseMessage({platform::msg::kLButtonDown, 0, 0});
  EXPECT_EQ(Toolkit().Input.queue.size(), 2u);
  ProcessQueuedMouseEvent();
  EXPECT_EQ(Toolkit().Input.queue.size(), 0u);
  EXPECT_FALSE(Toolkit().Input.dragging);
  EXPECT_FALSE(HandleMouseMessage({platform::msg::kKeyDown, 65, 0})) << "not a mouse message";
}

TEST(MouseDispatch, DeriveKindTable) {
  ScopedGuiState state;
  // Each step: buttons held -> derived kind, against the step before.
  struct Step {
    bool left, right;
    MouseEventKind kind;
    bool dragStarted, dragEnded;
  } steps[] = {
      {false, false, MouseEventKind::Move, false, false},
      {true, false, MouseEventKind::None, false, false},        // press
      {true, false, MouseEventKind::LeftDrag, true, false},
      {true, false, MouseEventKind::LeftDrag, false, false},
      {true, true, MouseEventKind::None, false, false},         // both buttons: nothing
      {true, false, MouseEventKind::None, false, false},        // right released while left held
      {false, false, MouseEventKind::LeftRelease, false, false},  // after "none": a click
      {false, true, MouseEventKind::None, false, false},
      {false, true, MouseEventKind::RightDrag, false, false},
      {false, false, MouseEventKind::RightRelease, false, true},
  };
  int i = 0;
  for (const Step& step : steps) {
    MouseEventArgs e;
    e.x = i;
    e.kind = MouseEventKind::None;
    e.leftDown = step.left;
    e.rightDown = step.right;
    DeriveMouseEventKind(e);
    EXPECT_EQ(e.kind, step.kind) << "step " << i;
    EXPECT_EQ(e.dragStarted, step.dragStarted) << "step " << i;
    EXPECT_EQ(e.dragEnded, step.dragEnded) << "step " << i;
    EXPECT_EQ(e.dx, i == 0 ? 0 : 1) << "step " << i;
    DispatchMouseEvent(e);  // becomes the previous event
    ++i;
  }
}

TEST(KeyDispatch, KeysGoToTheFocusControlOnly) {
  Scene s;
  s.input.Char('a');
  s.input.KeyDown(platform::vk::kLeft);
  EXPECT_TRUE(s.a.keys.empty()) << "no focus: the keys go nowhere";

  s.a.TakeFocus();
  s.input.Char('a');
  s.input.KeyDown(platform::vk::kLeft);
  s.input.KeyUp(platform::vk::kLeft);
  s.input.Send({platform::msg::kSysKeyDown, platform::vk::kF1, 0});
  s.input.Send({platform::msg::kDeadChar, '^', 0});
  s.input.Send({platform::msg::kSysKeyUp, platform::vk::kF1, 0});
  EXPECT_EQ(s.a.keys, (std::vector<int32_t>{97, 37 + 256, 0x70 + 256}));
  EXPECT_TRUE(Toolkit().Window.WasKeyDown(platform::vk::kLeft));
  EXPECT_FALSE(Toolkit().Window.IsKeyDown(platform::vk::kLeft));
}

TEST(KeyDispatch, KeysStillArriveWhileTheRootIsAway) {
  RecordingControl box(nullptr, "box", 0, 0, 10, 10);
  ScopedGuiState state(nullptr);  // the busy screen has taken the root away
  box.TakeFocus();
  ScriptedInput input;
  input.Type("ok");
  EXPECT_EQ(box.keys, (std::vector<int32_t>{'o', 'k'}));
}

TEST(Cursor, ShapesGoToTheSinkAndOutOfRangeIndicesAreIgnored) {
  FakeCursorSink sink;
  SetCursorShape(kMoveCursor);
  SetCursorShape(12);
  SetCursorShape(-1);
  SetCursorShape(kHelpCursor);
  EXPECT_EQ(sink.shapes, (std::vector<int>{9, 11}));
}

}  // namespace input_dispatch_test
