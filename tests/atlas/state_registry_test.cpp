// The structure-state registry: one state per UID, group and leaf visibility, hierarchy walks
// that survive cycles, hide-all and the change counters, highlighting.
#include <gtest/gtest.h>

#include "atlas/BezierObject.h"
#include "atlas/ObjectStateRegistry.h"

namespace {

// The document's highlighted name, while `document` says there is one.
struct RegistryTestNames : HighlightNames {
  // Null stands for "no document"; a test switches to it by clearing `document`, and the text
  // itself is kept.
  std::string* DocumentHighlightedName() override { return document ? &text : nullptr; }
  std::string* KeyHighlightedName() override { return nullptr; }
  bool document = true;
  std::string text;
};

// The registry is static and outlives each test, so it is reset on both sides: no test sees the
// states, lists or highlights of another.
class StateRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ObjectStateRegistry::Reset(); }
  void TearDown() override { ObjectStateRegistry::Reset(); }
  RegistryTestNames names;
  // Bound to a member of `names`, so it has to be declared after it.
  std::string& highlighted = names.text;
  // TearDown resets the registry before the fixture's members are destroyed, so no registered
  // state is left pointing at this outline.
  BezierObject outline;  // gives a state outlines of its own
};

// UID 0 is an ordinary key: asking twice gives the same pointer and one state, whose layer starts
// at -1.
TEST_F(StateRegistryTest, OneStatePerUid) {
  ObjectState* first = ObjectStateRegistry::GetOrCreate(0);
  EXPECT_EQ(ObjectStateRegistry::GetOrCreate(0), first);
  EXPECT_EQ(ObjectStateRegistry::StateCount(), 1);
  EXPECT_EQ(first->Layer, -1);
}

TEST_F(StateRegistryTest, AGroupPassesVisibilityToItsDescendantsALeafKeepsItToItself) {
  ObjectState* group = ObjectStateRegistry::GetOrCreate(1);
  ObjectState* leaf = ObjectStateRegistry::GetOrCreate(2);
  ObjectState* grandchild = ObjectStateRegistry::GetOrCreate(3);
  group->AddChild(leaf);
  leaf->AddChild(grandchild);
  // The outline is what makes this state a leaf, although it has a child of its own.
  leaf->AddOutline(&outline);

  SetObjectVisibility(leaf, true, true, true, true);
  EXPECT_TRUE(leaf->ShowLeft);
  EXPECT_FALSE(grandchild->ShowLeft);  // a structure with outlines changes only itself

  // The first two flags choose the sides to change, the last two give their new values. Here only
  // the left side is set, to hidden, so the leaf keeps the right side it was given above.
  SetObjectVisibility(group, true, false, false, false);
  EXPECT_FALSE(leaf->ShowLeft);
  EXPECT_TRUE(leaf->ShowRight);
  EXPECT_FALSE(group->ShowLeft);

  const int32_t before = ObjectStateRegistry::VisibilityChangeCount();
  // With neither side chosen the two true values are ignored, and the visibility counter must not
  // move either.
  SetObjectVisibility(group, false, false, true, true);
  EXPECT_EQ(ObjectStateRegistry::VisibilityChangeCount(), before);
  EXPECT_FALSE(group->ShowLeft);
}

TEST_F(StateRegistryTest, ACycleInTheHierarchyIsWalkedOnce) {
  ObjectState* a = ObjectStateRegistry::GetOrCreate(10);
  ObjectState* b = ObjectStateRegistry::GetOrCreate(11);
  ObjectState* shared = ObjectStateRegistry::GetOrCreate(12);
  // a and b are each other's child and both hold `shared`, so a walk meets a loop as well as a
  // state reachable by two paths.
  a->AddChild(b);
  b->AddChild(a);
  a->AddChild(shared);
  b->AddChild(shared);
  a->AddChild(a);  // never itself
  a->AddChild(b);  // never twice
  EXPECT_EQ(a->Children.size(), 2u);
  SetObjectVisibility(a, true, true, true, true);
  EXPECT_TRUE(b->ShowLeft && shared->ShowRight);
  // The colour walk marks states in this shared set, so it is emptied first: a state left in it
  // from an earlier walk could be passed over.
  ObjectStateRegistry::Visited().clear();
  a->SetColorRecursive({1, 2, 3, 4}, true);
  EXPECT_EQ(shared->Color, (Rgba{1, 2, 3, 4}));
}

TEST_F(StateRegistryTest, HideAllHidesEverythingAndRestoresDefaultColours) {
  ObjectState* state = ObjectStateRegistry::GetOrCreate(20);
  state->DefaultColor = {9, 9, 9, 255};
  state->Color = {200, 0, 0, 255};
  state->ShowLeft = state->ShowRight = true;
  // Read after the direct writes above, so the difference of one is what the whole HideAll call
  // adds.
  const int32_t display = ObjectStateRegistry::DisplayChangeCount();
  ObjectStateRegistry::HideAll();
  EXPECT_FALSE(state->ShowLeft || state->ShowRight);
  EXPECT_EQ(state->Color, state->DefaultColor);
  EXPECT_EQ(ObjectStateRegistry::DisplayChangeCount(), display + 1);
}

TEST_F(StateRegistryTest, TheVisibleSetIsRebuiltWhenTheCounterMoved) {
  ObjectState* state = ObjectStateRegistry::GetOrCreate(30);
  SetObjectVisibility(state, true, false, true, false);
  ObjectStateRegistry::RefreshVisibleList();
  EXPECT_EQ(ObjectStateRegistry::VisibleStates(), std::set<ObjectState*>{state});
  state->ShowLeft = false;  // without the counter the set stays as it was
  // The refresh goes by the visibility counter, not by the flags, so the state stays listed though
  // neither side is shown. Code that writes the flags directly has to move the counter too.
  ObjectStateRegistry::RefreshVisibleList();
  EXPECT_EQ(ObjectStateRegistry::VisibleStates().size(), 1u);
}

TEST_F(StateRegistryTest, HighlightsNameTheStructureAndClearingCountsOnlyWhenAsked) {
  ObjectState* state = ObjectStateRegistry::GetOrCreate(40);
  outline.Uid = 40;
  outline.Name = "Liver";
  state->AddOutline(&outline);
  bool handled = false;
  ObjectStateRegistry::HighlightOnHover(state, handled, names);
  EXPECT_TRUE(handled && state->Highlighted);
  EXPECT_EQ(highlighted, "Liver");
  ObjectState* other = ObjectStateRegistry::GetOrCreate(41);
  ObjectStateRegistry::HighlightOnHover(other, handled, names);  // the event is taken: nothing changes
  EXPECT_FALSE(other->Highlighted);

  int32_t display = ObjectStateRegistry::DisplayChangeCount();
  // Without counting, the clear still empties the name and the highlighted set.
  ObjectStateRegistry::ClearHighlight(false, names);
  EXPECT_EQ(ObjectStateRegistry::DisplayChangeCount(), display);
  EXPECT_EQ(highlighted, "");
  EXPECT_EQ(ObjectStateRegistry::HighlightedCount(), 0);
  ObjectStateRegistry::Highlight(state, false, names);
  // Taken again because highlighting moves the display counter itself; only the clear's own step
  // is to be measured.
  display = ObjectStateRegistry::DisplayChangeCount();
  ObjectStateRegistry::ClearHighlight(true, names);
  EXPECT_EQ(ObjectStateRegistry::DisplayChangeCount(), display + 1);

  names.document = false;  // no document: highlighting does nothing
  ObjectStateRegistry::Highlight(state, true, names);
  EXPECT_FALSE(state->Highlighted);
}

}  // namespace
