// The busy screen's steps, its message budget and the suspended document root, without drawing.
#include <gtest/gtest.h>

#include <deque>

#include "gui/BusyScreen.h"
#include "gui/CursorShape.h"
#include "gui/InputDispatch.h"
#include "gui/RecordingControl.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/FakeCursorSink.h"
#include "support/ScopedGuiState.h"

namespace {

using platform::WindowMessage;

// A queue of waiting messages and what the procedure saw of them.
struct FakeWindow {
  std::deque<WindowMessage> waiting;
  std::vector<WindowMessage> dispatched;
  // Filled before the procedure runs, so each entry is the root that procedure would find.
  std::vector<Control*> rootsSeen;  // WindowState::DocumentRoot at each dispatch

  // Builds the two callbacks a BusyScreen pulls messages through: the first takes the oldest
  // waiting message, or returns false on an empty queue, and the second logs a message and hands
  // it to the optional procedure. Both capture this window's address, so it has to outlive every
  // Pump call of the screen; the tests declare it before the BusyScreen for that.
  BusyScreen::MessagePump Pump(std::function<void(const WindowMessage&)> procedure = nullptr) {
    return {[this](WindowMessage& out) {
              if (waiting.empty()) return false;
              out = waiting.front();
              waiting.pop_front();
              return true;
            },
            [this, procedure](const WindowMessage& message) {
              dispatched.push_back(message);
              rootsSeen.push_back(Toolkit().Window.DocumentRoot);
              if (procedure) procedure(message);
            }};
  }
};

WindowMessage MouseMove(int x, int y) { return {platform::msg::kMouseMove, 0, platform::PackPoint(x, y)}; }

}  // namespace

TEST(BusyScreen, StepsFillTheBarAndNeverPassTheTotal) {
  ScopedMonoFonts font;
  RecordingControl root(nullptr, "root", 0, 0, 800, 600);
  ScopedGuiState gui(&root, 800, 600);
  FakeCursorSink cursor;
  BusyScreen busy;

  // A total of 0 is taken as 1, so a single Pump moves the bar from 0 to its full 200 pixels.
  busy.SetStatus(0, "Loading Volume", "  BodyArea::Load");
  EXPECT_TRUE(busy.IsUp());
  EXPECT_EQ(busy.StepsTotal(), 1) << "no steps count as one";
  EXPECT_EQ(busy.StepsDone(), 0);
  EXPECT_EQ(busy.BarWidth(), 0) << "an empty bar";
  EXPECT_EQ(busy.BoxWidth(), 200);
  // Centred in the 800 by 600 window: (800 - 200) / 2 = 300 across, and 300 - 18 / 2 = 291 down
  // for one line of text.
  EXPECT_EQ(busy.BoxLeft(), 300);
  EXPECT_EQ(busy.BoxTop(), 300 - ScopedMonoFonts::kLine / 2);
  busy.Pump();
  EXPECT_EQ(busy.BarWidth(), busy.BoxWidth()) << "one step fills it";

  // A new status without a Finish in between starts the count again: one step of four gives 200 *
  // 1 / 4 = 50, where a step carried over would give 100.
  busy.SetStatus(4, "Loading Scans...", "");
  EXPECT_EQ(busy.Status(), "Loading Scans...");
  busy.Pump();
  EXPECT_EQ(busy.BarWidth(), 50);
  // Seven steps in all against a total of 4.
  for (int i = 0; i < 6; ++i) busy.Pump();
  EXPECT_EQ(busy.StepsDone(), 4) << "more steps than the total stay at the total";
  EXPECT_EQ(busy.BarWidth(), 200);

  busy.Finish();
  EXPECT_FALSE(busy.IsUp());
  EXPECT_EQ(cursor.Last(), kArrowCursor);
}

TEST(BusyScreen, AStepLetsAtMost25MessagesThroughWithTheRootSuspended) {
  RecordingControl root(nullptr, "root", 0, 0, 800, 600);
  ScopedGuiState gui(&root, 800, 600);
  FakeWindow window;
  // Five more than one step lets through, so the rest must wait for the second Pump.
  for (int i = 0; i < 30; ++i) window.waiting.push_back({platform::msg::kTimer, 2362, 0});
  BusyScreen busy;
  busy.SetMessagePump(window.Pump());
  busy.SetStatus(2, "Loading", "");

  busy.Pump();
  EXPECT_EQ(window.dispatched.size(), 25u);
  EXPECT_EQ(window.waiting.size(), 5u);
  for (Control* seen : window.rootsSeen) EXPECT_EQ(seen, nullptr) << "the document is suspended meanwhile";
  EXPECT_EQ(Toolkit().Window.DocumentRoot, &root) << "and put back afterwards";

  busy.Pump();
  EXPECT_EQ(window.dispatched.size(), 30u);
  EXPECT_TRUE(window.waiting.empty());
}

TEST(BusyScreen, MouseMessagesReachNoControlButKeysReachTheFocus) {
  RecordingControl root(nullptr, "root", 0, 0, 800, 600);
  RecordingControl form(nullptr, "form", 0, 0, 800, 600);
  root.AddChild(&form);
  ScopedGuiState gui(&root, 800, 600);
  // Keys go to the focus control and not through the document root, which is why the form still
  // gets one while the root is suspended.
  SetKeyboardFocus(&form);
  FakeWindow window;
  window.waiting = {MouseMove(10, 10), {platform::msg::kLButtonDown, platform::mk::kLButton, platform::PackPoint(10, 10)},
                    {platform::msg::kLButtonUp, 0, platform::PackPoint(10, 10)},
                    {platform::msg::kKeyDown, 'A', 0}};
  BusyScreen busy;
  busy.SetMessagePump(window.Pump([](const WindowMessage& message) {
    // A message the mouse handler takes stops here; the others go on as key messages.
    if (!HandleMouseMessage(message)) DeliverKeyMessage(message);
  }));
  busy.SetStatus(1, "Loading", "");
  busy.Pump();

  EXPECT_EQ(window.dispatched.size(), 4u);
  EXPECT_EQ(root.Trace(), "");
  EXPECT_EQ(form.Trace(), "");
  EXPECT_EQ(Toolkit().Input.queue.size(), 0u) << "dropped, not kept for later";
  // A key-down arrives in OnKey as its key code plus 256, here 65 + 256 = 321.
  EXPECT_EQ(form.keys, (std::vector<int32_t>{'A' + 256}));
}

TEST(BusyScreen, ASizeChangeDuringALoadLaysTheRootOutWhenItEnds) {
  struct CountingRoot : Control {
    CountingRoot() : Control(nullptr, "Doc", 0, 0, 800, 600) {}
    // Counts the calls in place of laying anything out.
    void Layout(int32_t, int32_t) override { ++layouts; }
    int layouts = 0;
  } root;
  ScopedGuiState gui(&root, 800, 600);
  BusyScreen busy;
  // Noted before SetStatus, so the Finish below must not act on it.
  busy.NoteSizeChange();
  busy.SetStatus(3, "Loading", "");
  busy.Finish();
  EXPECT_EQ(root.layouts, 0) << "a size change while no load runs is not this screen's business";

  busy.SetStatus(3, "Loading", "");
  busy.NoteSizeChange();
  // Two changes in one load still give a single layout, held back until Finish.
  busy.NoteSizeChange();
  EXPECT_EQ(root.layouts, 0);
  busy.Finish();
  EXPECT_EQ(root.layouts, 1);
  // A further load without a size change shows that the earlier Finish used up the note.
  busy.SetStatus(1, "Loading", "");
  busy.Finish();
  EXPECT_EQ(root.layouts, 1) << "once per change";
}
