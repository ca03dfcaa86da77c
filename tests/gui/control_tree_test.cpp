// The control tree: structure, order rules, hit testing, routing inside a control, geometry.
#include <gtest/gtest.h>

#include <memory>

#include "gui/Control.h"
#include "gui/InputDispatch.h"
#include "gui/ToolkitContext.h"
#include "gui/RecordingControl.h"
#include "support/ScopedGuiState.h"

namespace control_tree_test {

namespace {

// Reads the child list front to back, so a comparison with {"A", "B", "C"} checks the stacking
// order as well as which children are present.
std::vector<std::string> Names(const Control& parent) {
  std::vector<std::string> names;
  for (Control* child : parent.Children()) names.push_back(child->Name());
  return names;
}

// handled and dragEnded keep their defaults here; a test that needs them sets them on the returned
// copy before it dispatches.
MouseEventArgs At(double x, double y, MouseEventKind kind = MouseEventKind::Move) {
  MouseEventArgs e;
  e.x = x;
  e.y = y;
  e.kind = kind;
  return e;
}

// A root with three children A (front), B, C (back).
struct ThreeChildren {
  // AddChild appends at the back, so the order of this list makes A the front child. The three
  // rectangles are identical, which leaves the order as the only thing that tells the children
  // apart.
  ThreeChildren() {
    for (auto* c : {&a, &b, &cc}) root.AddChild(c);
  }
  // The numbers are top, left, width and height, with top before left. The children are members
  // and not heap objects, so a test may remove or reorder them but must not call DeleteChildren on
  // this root. Being declared first, root is destroyed after its children, which can still take
  // themselves out of its list.
  Control root{nullptr, "root", 0, 0, 800, 600};
  RecordingControl a{nullptr, "A", 10, 10, 100, 100};
  RecordingControl b{nullptr, "B", 10, 10, 100, 100};
  RecordingControl cc{nullptr, "C", 10, 10, 100, 100};
};

}  // namespace

TEST(ControlTree, AddAppendsAtTheBackOnceAndRemoveTakesOut) {
  ThreeChildren t;
  EXPECT_EQ(Names(t.root), (std::vector<std::string>{"A", "B", "C"}));
  // Adding a child again still returns the pointer that was passed in; the return value therefore
  // does not tell whether the list grew.
  EXPECT_EQ(t.root.AddChild(&t.a), &t.a);
  EXPECT_EQ(Names(t.root), (std::vector<std::string>{"A", "B", "C"})) << "already present: nothing added";
  EXPECT_EQ(t.b.GetParent(), &t.root);

  t.root.RemoveChild(&t.b);
  EXPECT_EQ(Names(t.root), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(t.b.GetParent(), nullptr);
  t.root.RemoveChild(&t.b);  // absent: nothing changes
  EXPECT_EQ(Names(t.root), (std::vector<std::string>{"A", "C"}));
}

// Deletion goes one level deep. The grandchild shares the counter with the three children, so a
// result of 4 instead of 3 would mean that it had been deleted along with its parent.
TEST(ControlTree, DeleteChildrenDeletesEachChildOnceAndEmptiesTheList) {
  int destroyed = 0;
  Control parent(nullptr, "parent", 0, 0, 10, 10);
  auto* grandchild = new RecordingControl(nullptr, "grandchild", 0, 0, 1, 1, &destroyed);
  for (int i = 0; i < 3; ++i) {
    auto* child = new RecordingControl(nullptr, "child", 0, 0, 1, 1, &destroyed);
    parent.AddChild(child);
    // Only the first child gets a child of its own; its destructor has to let go of the grandchild
    // while DeleteChildren is still walking the list.
    if (i == 0) child->AddChild(grandchild);
  }
  parent.DeleteChildren();
  EXPECT_EQ(destroyed, 3);
  EXPECT_TRUE(parent.Children().empty());
  // Grandchildren are released, not deleted, and no longer point at their deleted parent.
  EXPECT_EQ(grandchild->GetParent(), nullptr);
  // The test owns the grandchild again once its parent is gone. This has to come after the count
  // is checked, because its destructor uses the same counter.
  delete grandchild;
}

TEST(ControlTree, ReleaseChildrenDetachesTheWholeSubtreeWithoutDeleting) {
  Control root(nullptr, "root", 0, 0, 10, 10);
  Control child(nullptr, "child", 0, 0, 10, 10);
  Control grandchild(nullptr, "grandchild", 0, 0, 10, 10);
  root.AddChild(&child);
  child.AddChild(&grandchild);
  // The hover is placed two levels down, so clearing it shows that the release looks at the whole
  // subtree and not just at the direct children.
  SetHoverControl(&grandchild);
  root.ReleaseChildren();
  EXPECT_TRUE(root.Children().empty());
  EXPECT_TRUE(child.Children().empty());
  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_EQ(grandchild.GetParent(), nullptr);
  EXPECT_EQ(Toolkit().Hover, nullptr) << "a released hover control is no longer hovered";
}

// Deletes a control that has a parent, a child and one global role at the same time. Its
// destructor must undo each link: the role pointer becomes null, the parent's list loses the entry
// and the child's parent pointer is cleared. Otherwise the next event or update would follow a
// dangling pointer.
TEST(ControlTree, DestroyingAControlLeavesNoReferenceToIt) {
  ScopedGuiState clean;
  // make gives the control the role and read returns the current holder. Both are plain function
  // pointers, which works because the lambdas in the table capture nothing.
  struct Case {
    const char* role;
    void (*make)(Control*);
    Control* (*read)();
  };
  const Case cases[] = {
      {"hover", [](Control* c) { SetHoverControl(c); }, [] { return Toolkit().Hover; }},
      {"focus", [](Control* c) { SetKeyboardFocus(c); }, [] { return Toolkit().KeyboardFocus; }},
      {"capture", [](Control* c) { Toolkit().Input.capture = c; }, [] { return Toolkit().Input.capture; }},
  };
  for (const Case& c : cases) {
    // The controls are rebuilt for each role, so a link left over from one case cannot influence
    // the next.
    Control parent(nullptr, "parent", 0, 0, 10, 10);
    auto* doomed = new Control(nullptr, "doomed", 0, 0, 10, 10);
    Control orphan(nullptr, "orphan", 0, 0, 1, 1);
    parent.AddChild(doomed);
    doomed->AddChild(&orphan);
    c.make(doomed);
    delete doomed;
    EXPECT_EQ(c.read(), nullptr) << c.role;
    EXPECT_TRUE(parent.Children().empty()) << c.role;
    EXPECT_EQ(orphan.GetParent(), nullptr) << c.role;
  }
}

// Reaches the same clean-up through the parent's DeleteChildren instead of a direct delete, with
// hover and focus on two different children.
TEST(ControlTree, DeletingAChildThatIsHoveredOrFocusedClearsBoth) {
  ScopedGuiState clean;
  Control parent(nullptr, "parent", 0, 0, 10, 10);
  // AddChild returns the child, so the new control can be created and kept in one expression.
  // DeleteChildren frees it later; the test must not delete it as well.
  auto* hovered = parent.AddChild(new Control(nullptr, "hovered", 0, 0, 1, 1));
  auto* focused = parent.AddChild(new Control(nullptr, "focused", 0, 0, 1, 1));
  SetHoverControl(hovered);
  SetKeyboardFocus(focused);
  parent.DeleteChildren();
  EXPECT_EQ(Toolkit().Hover, nullptr);
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr);
}

// Raising works on two levels: the control moves to the front of its parent's list, then the
// parent moves within its own. A modal sibling in front stops the raise, which keeps an open list
// above its neighbours. Sending back neither looks at the modal flag nor moves the ancestors.
TEST(ControlOrder, BringToFrontRaisesTheChainButNeverPastAModalSibling) {
  Control root(nullptr, "root", 0, 0, 800, 600);
  Control formX(nullptr, "X", 0, 0, 100, 100);
  Control formY(nullptr, "Y", 0, 0, 100, 100);
  RecordingControl widget1(nullptr, "w1", 0, 0, 10, 10);
  RecordingControl widget2(nullptr, "w2", 0, 0, 10, 10);
  root.AddChild(&formX);
  root.AddChild(&formY);
  formY.AddChild(&widget1);
  formY.AddChild(&widget2);

  // Starting from {w1, w2} inside {X, Y}, this one call changes both lists, to {w2, w1} and {Y,
  // X}.
  widget2.BringToFront();
  EXPECT_EQ(Names(formY), (std::vector<std::string>{"w2", "w1"}));
  EXPECT_EQ(Names(root), (std::vector<std::string>{"Y", "X"})) << "the ancestor chain comes forward too";

  widget2.modal = true;  // an open drop-down list in front of its sibling
  widget1.BringToFront();
  EXPECT_EQ(Names(formY), (std::vector<std::string>{"w2", "w1"})) << "blocked by the modal sibling";
  widget2.BringToFront();
  EXPECT_EQ(Names(formY), (std::vector<std::string>{"w2", "w1"})) << "the modal control itself can be raised";

  formY.SendToBack();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"X", "Y"}));
  // widget2 is still modal here, so the move shows that the flag holds back its siblings' raises
  // and not its own way to the back.
  widget2.SendToBack();
  EXPECT_EQ(Names(formY), (std::vector<std::string>{"w1", "w2"})) << "no modal rule when sending back";
}

TEST(ControlOrder, MoveWithAnAbsentChildChangesNothing) {
  ThreeChildren t;
  // This control has no parent, so both moves must look it up in the list first and do nothing
  // when it is not found, rather than insert it.
  Control stranger(nullptr, "S", 0, 0, 1, 1);
  t.root.MoveChildToFront(&stranger);
  t.root.MoveChildToBack(&stranger);
  t.root.MoveChildToBack(&t.cc);  // already last
  EXPECT_EQ(Names(t.root), (std::vector<std::string>{"A", "B", "C"}));
  // The other children keep their relative order when one is moved: A, B, C becomes C, A, B, and
  // moving C back restores the start.
  t.root.MoveChildToFront(&t.cc);
  EXPECT_EQ(Names(t.root), (std::vector<std::string>{"C", "A", "B"}));
  t.root.MoveChildToBack(&t.cc);
  EXPECT_EQ(Names(t.root), (std::vector<std::string>{"A", "B", "C"}));
}

// Contains compares the event with the rectangle in the parent's coordinates. Both ends count as
// inside: left 20 plus width 100 makes x = 120 a hit and 121 a miss, and 19.5 misses because the
// position is not rounded up to 20.
TEST(ControlHit, ContainsIncludesBothEdgesAndRefusesHandledEvents) {
  Control c(nullptr, "c", 10, 20, 100, 50);  // x 20..120, y 10..60
  struct Case {
    double x, y;
    bool handled;
    bool expected;
  } cases[] = {
      {20, 10, false, true},   {120, 60, false, true},  // right and bottom edges are inside
      {121, 30, false, false}, {50, 61, false, false}, {19.5, 30, false, false},
      {50, 30, true, false},  // taken by another control
  };
  for (const Case& k : cases) {
    MouseEventArgs e = At(k.x, k.y);
    e.handled = k.handled;
    EXPECT_EQ(c.Contains(e), k.expected) << k.x << "," << k.y << " handled " << k.handled;
  }
  c.Hide();
  EXPECT_FALSE(c.Contains(At(50, 30)));
  // The control is still hidden from the step above, so the next check meets three reasons to
  // refuse at once: hidden, handled and far outside. The always-hit flag has to be tested before
  // them.
  c.SetAlwaysHit(true);
  MouseEventArgs handled = At(5000, -7);
  handled.handled = true;
  EXPECT_TRUE(c.Contains(handled)) << "always-hit contains everything, hidden and handled included";
}

// The search goes down from the root, front child first, and enters a child only when the point
// lies inside it. The deepest match wins, and a control with no matching child returns itself.
TEST(ControlHit, FindControlAtPrefersTheFrontAndSkipsHiddenChildren) {
  Control root(nullptr, "root", 0, 0, 800, 600);
  Control back(nullptr, "back", 100, 100, 200, 200);
  Control front(nullptr, "front", 150, 150, 200, 200);
  Control inner(nullptr, "inner", 10, 10, 20, 20);   // inside front, at window (160, 160)
  Control sticksOut(nullptr, "out", 190, 0, 50, 50);  // reaches below front's rectangle
  root.AddChild(&front);
  root.AddChild(&back);
  front.AddChild(&inner);
  front.AddChild(&sticksOut);

  // front starts at (150, 150) and inner adds 10 each way, so inner covers 160..180 on both axes.
  EXPECT_EQ(root.FindControlAt(At(170, 170)), &inner);
  EXPECT_EQ(root.FindControlAt(At(200, 200)), &front) << "overlap goes to the front child";
  EXPECT_EQ(root.FindControlAt(At(120, 120)), &back);
  // In window coordinates the protruding child covers x 150..200 and y 340..390, so the point is
  // inside it. Its parent front ends at y 350, though, and the search never gets as far as the
  // child.
  EXPECT_EQ(root.FindControlAt(At(160, 380)), &root) << "a child outside its parent is not found";
  EXPECT_EQ(root.FindControlAt(At(900, 10)), nullptr);

  front.Hide();
  EXPECT_EQ(root.FindControlAt(At(200, 200)), &back);
  front.Show();
  // Always-hit makes Contains true even for a hidden control, so the search needs its own
  // visibility check. Without it inner would be returned here, although it ends at 180 and the
  // point is at 200.
  inner.SetAlwaysHit(true);
  inner.Hide();
  EXPECT_EQ(root.FindControlAt(At(200, 200)), &front) << "hidden always-hit children are skipped";
}

TEST(ControlGeometry, SizesNeverNegativeAndSimpleMeasures) {
  // The constructor clamps as the setters do: a width of -3 is stored as 0.
  Control c(nullptr, "c", 5, 7, -3, 20);
  EXPECT_EQ(c.GetWidth(), 0);
  c.SetWidth(-5);
  c.SetHeight(-1);
  EXPECT_EQ(c.GetWidth(), 0);
  EXPECT_EQ(c.GetHeight(), 0);
  // Top 10, left 20, width 30, height 40: the right edge is 20 + 30 and the bottom edge is 10 +
  // 40, both 50.
  c.SetBounds(10, 20, 30, 40);
  EXPECT_EQ(c.Right(), 50);
  EXPECT_EQ(c.Bottom(), 50);
  EXPECT_EQ(c.WidthAtLeast(12), 30);
  EXPECT_EQ(c.WidthAtLeast(90), 90);
  EXPECT_EQ(c.HeightAtLeast(90), 90);
}

// Screen x is the sum of the lefts up the tree, 200 + 41 = 241, and the right edge adds the width
// of 60. The child's left is odd on purpose of the halving: 241 / 2 gives 120, and the right eye
// adds half the window, 400, to make 520.
TEST(ControlGeometry, ScreenPositionsInMonoAndStereo) {
  ScopedGuiState window(nullptr, 800, 600);
  Control root(nullptr, "root", 0, 0, 800, 600);
  Control form(nullptr, "form", 100, 200, 300, 200);
  Control child(nullptr, "child", 30, 41, 60, 20);
  root.AddChild(&form);
  form.AddChild(&child);

  struct Case {
    int stereo, eye;
    bool twoView;
    int left, right;
  } cases[] = {
      {0, 0, false, 241, 301},  {0, 1, false, 241, 301},  // mono ignores the eye
      {1, 0, false, 241, 301},  {1, 1, false, 1041, 1101},  // right eye: + window width
      {1, 0, true, 120, 150},   {1, 1, true, 520, 550},    // two-view halves (toward zero)
  };
  for (const Case& k : cases) {
    WindowState& w = Toolkit().Window;
    w.StereoMode = k.stereo;
    w.CurrentEye = k.eye;
    w.TwoView = k.twoView;
    EXPECT_EQ(child.ScreenLeft(), k.left) << k.stereo << k.eye << k.twoView;
    EXPECT_EQ(child.ScreenRight(), k.right) << k.stereo << k.eye << k.twoView;
  }
  // OpenGL counts y upwards from the bottom of the window, so the top edge at 100 + 30 = 130 is
  // subtracted from the height. The last case's two-view state is still set here, which shows that
  // the vertical positions are not halved.
  EXPECT_EQ(child.ScreenTopGL(), 600 - 130);
  EXPECT_EQ(child.ScreenBottomGL(), 600 - 150);
}

TEST(ControlGeometry, ToLocalMovesWindowPointsIntoTheParentSpace) {
  Control root(nullptr, "root", 0, 0, 800, 600);
  Control form(nullptr, "form", 100, 200, 300, 200);
  Control child(nullptr, "child", 30, 40, 60, 20);
  root.AddChild(&form);
  form.AddChild(&child);
  MouseEventArgs e = At(250, 140);
  // Changes the event in place by subtracting the parent's window position, not the child's own.
  // That is the space Contains expects: the child spans x 40..100 and y 30..50 there, so (50, 40)
  // is a hit.
  child.ToLocal(e);
  EXPECT_EQ(e.x, 50);  // 250 - 200
  EXPECT_EQ(e.y, 40);  // 140 - 100
  EXPECT_TRUE(child.Contains(e));
}

// The routing of one event inside a control, per kind:
//   kind, dragEnded -> handler; a release also raises the control
TEST(ControlDispatch, EachKindReachesItsHandlerAndReleasesRaise) {
  // Declared before the controls, so it is destroyed after them and their destructors still run
  // inside the scoped GUI state.
  ScopedGuiState clean;
  struct Case {
    MouseEventKind kind;
    bool dragEnded;
    const char* trace;
    bool raised;
  } cases[] = {
      {MouseEventKind::Move, false, "move", false},
      {MouseEventKind::LeftDrag, false, "left-drag", false},
      {MouseEventKind::RightDrag, false, "right-drag", false},
      {MouseEventKind::LeftRelease, false, "left-click", true},
      {MouseEventKind::LeftRelease, true, "left-drag", true},
      {MouseEventKind::RightRelease, false, "right-click", true},
      {MouseEventKind::RightRelease, true, "right-drag", true},
      {MouseEventKind::Wheel, false, "wheel", false},
      {MouseEventKind::None, false, "", false},
  };
  for (const Case& k : cases) {
    // The dispatch goes to the back child of a fresh scene, so finding it at the front afterwards
    // can only come from this event.
    ThreeChildren t;
    MouseEventArgs e = At(50, 50, k.kind);
    e.dragEnded = k.dragEnded;
    t.cc.DispatchMouse(e);
    EXPECT_EQ(t.cc.Trace(), k.trace) << static_cast<int>(k.kind) << " ended " << k.dragEnded;
    // Holds for the None kind too, where no handler is recorded, so for an enabled control the
    // dispatch itself marks the event as taken.
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(t.root.Children().front() == &t.cc, k.raised) << static_cast<int>(k.kind);
  }
}

// A control that does not contain the point leaves the event unhandled, so another control can
// still take it. Being the hover control overrides the position test.
TEST(ControlDispatch, OutsideEventsReachOnlyTheHoverControl) {
  ScopedGuiState clean;
  RecordingControl c(nullptr, "c", 0, 0, 10, 10);
  MouseEventArgs outside = At(50, 50);
  c.DispatchMouse(outside);
  EXPECT_EQ(c.Trace(), "");
  EXPECT_FALSE(outside.handled);
  SetHoverControl(&c);  // the hover control keeps the events when the pointer leaves it
  c.DispatchMouse(outside);
  EXPECT_EQ(c.Trace(), "move");
}

// Disabled controls let only right drags and right releases through, and only when a context menu
// is set. Other events stay unhandled, and even a served release does not raise the control,
// unlike in the enabled case.
TEST(ControlDispatch, ADisabledControlOnlyServesItsContextMenu) {
  ScopedGuiState clean;
  int menuStandIn = 0;  // the routing only asks whether a menu is set
  Menu* menu = reinterpret_cast<Menu*>(&menuStandIn);
  const MouseEventKind kinds[] = {MouseEventKind::Move, MouseEventKind::LeftDrag,
                                  MouseEventKind::RightDrag, MouseEventKind::LeftRelease,
                                  MouseEventKind::RightRelease, MouseEventKind::Wheel};
  for (bool withMenu : {true, false}) {
    ThreeChildren t;
    t.cc.Disable();
    if (withMenu) t.cc.SetContextMenu(menu);
    for (MouseEventKind kind : kinds) {
      MouseEventArgs e = At(50, 50, kind);
      e.dragEnded = true;  // a right release goes to the click whatever this says
      t.cc.DispatchMouse(e);
      const bool served = withMenu && (kind == MouseEventKind::RightDrag || kind == MouseEventKind::RightRelease);
      EXPECT_EQ(e.handled, served) << "only the handler marks it, " << static_cast<int>(kind);
    }
    // The trace adds up over the whole loop, so this one string also proves that the other four
    // kinds reached no handler.
    EXPECT_EQ(t.cc.Trace(), withMenu ? "right-drag right-click" : "");
    EXPECT_EQ(t.root.Children().back(), &t.cc) << "a disabled control is not raised";
  }
}

TEST(ControlDispatch, DefaultLeftClickClearsTheKeyboardFocusAndClickHitsTheCentre) {
  ScopedGuiState clean;
  Control root(nullptr, "root", 0, 0, 800, 600);
  RecordingControl button(nullptr, "button", 10, 20, 41, 21);
  root.AddChild(&button);
  // Has no parent: taking the keyboard focus does not depend on being in the tree.
  Control textBox(nullptr, "text", 0, 0, 10, 10);
  textBox.TakeFocus();
  EXPECT_EQ(Toolkit().KeyboardFocus, &textBox);
  button.Click();
  // Must be an ASSERT, since the lines below index the first recorded call.
  ASSERT_EQ(button.calls.size(), 1u);
  EXPECT_EQ(button.calls[0].x, 40);  // 41 / 2 + 20
  EXPECT_EQ(button.calls[0].y, 20);  // 21 / 2 + 10
  // Click builds its own event and leaves the kind at Move, so a click handler must not rely on
  // finding LeftRelease there.
  EXPECT_EQ(button.calls[0].kind, MouseEventKind::Move);
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr);
  textBox.TakeFocus();
  // Called on the button while the text box holds the focus.
  button.DropFocus();
  EXPECT_EQ(Toolkit().KeyboardFocus, nullptr) << "DropFocus clears whoever had it";
}

// NotifyParent passes the child itself to the parent's OnChildActivated, which lets one form tell
// its children apart by pointer.
TEST(ControlDispatch, NotifyParentReportsTheChild) {
  struct Parent : Control {
    using Control::Control;
    void OnChildActivated(Control* child) override { activated = child; }
    Control* activated = nullptr;
  } parent(nullptr, "form", 0, 0, 10, 10);
  Control button(nullptr, "button", 0, 0, 1, 1);
  parent.AddChild(&button);
  button.NotifyParent();
  EXPECT_EQ(parent.activated, &button);
}

// shared_from_this needs an object already owned by a shared_ptr, hence make_shared. The count of
// 2 shows that both pointers share one control block; separate owners would each report 1 and
// delete the control twice.
TEST(ControlTree, SharedOwnershipHandsOutFurtherPointers) {
  auto held = std::make_shared<Control>(nullptr, "shared", 0, 0, 1, 1);
  std::shared_ptr<Control> again = held->shared_from_this();
  EXPECT_EQ(again.get(), held.get());
  EXPECT_EQ(held.use_count(), 2);
}

}  // namespace control_tree_test
