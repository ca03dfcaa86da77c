// The one toolkit context: what the reset every test fixture starts from clears, and what it keeps.
#include <gtest/gtest.h>

#include "gui/Control.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"

namespace toolkit_context_test {

TEST(ToolkitContext, ResetForTestsClearsTheInteractionStateAndKeepsWindowFontsAndSpacers) {
  ToolkitContext& toolkit = Toolkit();
  // The reset keeps the window width, so the 123 set below would reach later tests unless it is
  // put back by hand.
  const int saved_width = toolkit.Window.Width;
  Spacer* const spacer = toolkit.DefaultSpacer;
  const std::shared_ptr<Font> font = toolkit.DefaultFont;
  {
    // The checks run while this control is still alive, so the null hover, focus and capture
    // pointers come from the reset and not from the control's destruction.
    Control control(nullptr, "held", 0, 0, 10, 10);
    SetHoverControl(&control);
    SetKeyboardFocus(&control);
    toolkit.Input.capture = &control;
    toolkit.Input.dragging = true;
    toolkit.Input.queue.push_back({0x0200, 0, 0});
    toolkit.Input.current.x = 42;
    // Different keys in the two tables, 65 now and 66 before, so each check below depends on its
    // own table being cleared.
    toolkit.Window.KeyState[65] = 0x80;
    toolkit.Window.PreviousKeyState[66] = 0x80;
    toolkit.Nesting.Matrix = 1;
    toolkit.Window.Width = 123;

    ResetToolkitForTests();

    EXPECT_EQ(toolkit.Hover, nullptr);
    EXPECT_EQ(toolkit.KeyboardFocus, nullptr);
    EXPECT_EQ(toolkit.Input.capture, nullptr);
    EXPECT_FALSE(toolkit.Input.dragging);
    EXPECT_TRUE(toolkit.Input.queue.empty());
    EXPECT_EQ(toolkit.Input.current.x, 0);
    EXPECT_FALSE(toolkit.Window.IsKeyDown(65));
    EXPECT_FALSE(toolkit.Window.WasKeyDown(66));
    EXPECT_TRUE(toolkit.Nesting.Balanced());
    EXPECT_EQ(toolkit.Window.Width, 123) << "the window values stay";
    EXPECT_EQ(toolkit.DefaultSpacer, spacer);
    EXPECT_TRUE(IsSharedSpacer(spacer));
    EXPECT_EQ(toolkit.DefaultFont, font);
  }
  // EXPECT failures do not leave the test, so this line runs even when a check above has failed.
  toolkit.Window.Width = saved_width;
}

}  // namespace toolkit_context_test
