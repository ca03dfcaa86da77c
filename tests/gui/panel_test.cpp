// Panels: growth to their layout within the window, minimum sizes and clicks on the body.
#include <gtest/gtest.h>

#include "gui/ChildActivationLog.h"
#include "gui/HorizontalLayout.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/Panel.h"
#include "gui/Spacer.h"
#include "gui/ToolkitContext.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"

namespace {

// A panel that writes down what reaches its own OnChildActivated.
class ClickablePanel : public Panel {
 public:
  using Panel::Panel;
  void OnChildActivated(Control* child) override { reports.push_back(child); }
  std::vector<Control*> reports;
};

TEST(Panel, GrowsToItsLayoutButNeverBeyondTheWindow) {
  ScopedGuiState state(nullptr, 800, 600);
  struct Case {
    int contentWidth, contentHeight;  // a fixed-size block in the panel's layout
    int width, height;                // the panel afterwards (it was 100 x 20)
  };
  const Case cases[] = {
      {50, 10, 100, 20},     // fits: the panel keeps its size
      {300, 50, 306, 56},    // grows to the content plus both margins
      {797, 10, 800, 20},    // the margins would take it past the window: capped
      {1000, 700, 800, 600},
  };
  for (const Case& c : cases) {
    Panel panel(nullptr, "Row", 0, 0, 100, 20);
    Spacer block(&panel, "Block", 0, 0, c.contentWidth, c.contentHeight);
    auto* layout = new HorizontalLayout();
    layout->Add(&block);
    panel.SetLayout(layout);
    panel.Relayout();
    EXPECT_EQ(panel.GetWidth(), c.width) << c.contentWidth << " x " << c.contentHeight;
    EXPECT_EQ(panel.GetHeight(), c.height) << c.contentWidth << " x " << c.contentHeight;
    EXPECT_EQ(block.GetLeft(), 3);  // inside the margins
    EXPECT_EQ(block.GetTop(), 3);
    EXPECT_EQ(layout->GetWidth(), c.contentWidth);
  }
}

TEST(Panel, MinimumSizeIsTheLayoutsPlusMargins) {
  Panel panel(nullptr, "Row", 0, 0, 100, 20);
  EXPECT_EQ(panel.MinimumWidth(), 100);  // no layout: the panel's own size
  EXPECT_EQ(panel.MinimumHeight(), 20);
  Spacer a(&panel, "A", 0, 0, 30, 10);
  Spacer b(&panel, "B", 0, 0, 40, 16);
  auto* layout = new HorizontalLayout();
  layout->Add(&a);
  layout->Add(&b);
  panel.SetLayout(layout);
  panel.SetMargins(5, 2);
  EXPECT_EQ(panel.MinimumWidth(), 70 + 10 + 1);
  EXPECT_EQ(panel.MinimumHeight(), 16 + 4 + 1);
  EXPECT_TRUE(panel.HasBorder());
  EXPECT_EQ(panel.BorderColor(), (ColorRGBA{96, 96, 96, 255}));
}

TEST(Panel, ClickOnTheBodyReachesItsOwnActivation) {
  ChildActivationLog form;
  ClickablePanel panel(&form, "Row", 100, 100, 200, 40);
  form.AddChild(&panel);
  ScopedGuiState state(&form);
  ScriptedInput input;
  input.LeftClickAt(150, 120);
  ASSERT_EQ(panel.reports.size(), 1u);
  EXPECT_EQ(panel.reports[0], &panel);
  input.LeftDrag(150, 120, 170, 125, 3);  // the release that ends a drag counts too
  EXPECT_EQ(panel.reports.size(), 2u);
  EXPECT_TRUE(form.reports.empty());
}

TEST(Panel, RightClickOpensItsMenuForThePanel) {
  ChildActivationLog form;
  Panel panel(&form, "Row", 100, 100, 200, 40);
  Control sibling(&form, "Sibling", 0, 0, 10, 10);
  form.AddChild(&panel);
  form.AddChild(&sibling);
  form.MoveChildToFront(&sibling);
  Menu menu(nullptr, "PanelMenu");
  menu.AddCallbackItem("Item", [](const std::string&, Control*) {});
  panel.SetContextMenu(&menu);
  ScopedGuiState state(&form);
  ScriptedInput input;
  input.RightClickAt(150, 120);
  EXPECT_TRUE(menu.IsOpen());
  EXPECT_EQ(menu.Target(), &panel);
  EXPECT_EQ(form.Children().front(), &panel);
  Toolkit().Input.capture = nullptr;
}

}  // namespace
