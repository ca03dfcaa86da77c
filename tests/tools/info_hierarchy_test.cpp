// The info panel's structure tree: reading the table, placing rows by level, the visibility the
// rows drive, the tumour a case starts with, the flat list of shown structures and the list's
// XML state.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "InfoPanelFixture.h"
#include "core/Encryptor.h"
#include "tools/InfoItem.h"

namespace {

class InfoHierarchyTest : public InfoPanelFixture {
 protected:
  InfoHierarchyTest() { list.SetScene(scene); }
  InfoControl list{nullptr, "InfoList", 0, 0, 300, 220};
};

TEST_F(InfoHierarchyTest, RowsArePlacedByTheirLevels) {
  // C (level 3 after 1) is not placed, D hangs under it unseen, E descends from the root along the
  // last children; a row without text stays out and leaves the previous row as it was; G (-5)
  // goes under the root, H (-4) under G, I (-2 after -4) nowhere.
  WriteTable(4, {{0, 5005001, "A"},
                 {1, 5005002, "B"},
                 {3, 5005003, "C"},
                 {4, 5005004, "D"},
                 {2, 5005005, "E"},
                 {0, 5005006, "F"},
                 {1, 5005007, ""},
                 {1, 5005008, "F1"},
                 {-5, 5005009, "G"},
                 {-4, 5005010, "H"},
                 {-2, 5005011, "I"},
                 {0, 5005012, "J"}});
  list.LoadTree(4);
  ASSERT_NE(list.Tree(4), nullptr);
  EXPECT_EQ(list.Tree(4)->Text(), "Root4");
  EXPECT_EQ(Shape(*list.Tree(4)), "A(B(E)) F(F1) G(H) J");
  ASSERT_GE(list.FlatList().size(), 12u) << "every row read is in the flat list";
  EXPECT_EQ(list.FlatList()[2]->Text(), "C");
  ASSERT_EQ(list.FlatList()[2]->Rows().size(), 1u);
  EXPECT_EQ(list.FlatList()[2]->Rows()[0]->Text(), "D");
}

TEST_F(InfoHierarchyTest, RefusedRecordsGetNoTextAndNoPlace) {
  // A UID below the smallest or a level above 50 refuses the record without its text, so its
  // two length fields (0 and 0 for an empty text) are read as the next, refused, record.
  WriteTable(4, {{0, kSmallestTableUid - 1, ""}, {51, 5005001, ""}, {0, 5005002, "Kept"}});
  list.LoadTree(4);
  EXPECT_EQ(Shape(*list.Tree(4)), "Kept");
  for (const InfoItem* row : list.FlatList())
    if (row->Uid() != 5005002) EXPECT_EQ(row->Text(), "") << row->Uid();
}

TEST_F(InfoHierarchyTest, RecordsBelowFiveMillionAreNotPlacedAsStructures) {
  // The bound stood at 1,000, so a misread row with a small UID was placed as a structure.
  // Expected now: every UID below 5,000,000 is refused; the first UID at the bound is placed.
  EXPECT_EQ(kSmallestTableUid, 5000000);
  WriteTable(4, {{0, 1000, ""}, {0, 4999999, ""}, {0, 5000000, "First"}});
  list.LoadTree(4);
  EXPECT_EQ(Shape(*list.Tree(4)), "First");
}

TEST_F(InfoHierarchyTest, ReadingATableHidesItsStructuresAndLeavesOtherStreamsWhereTheyWere) {
  State(5005103)->ShowLeft = State(5005201)->ShowRight = true;
  // Another stream is half read when the table is read.
  Encryptor::ResetKeystream();
  unsigned char first[4] = {0, 0, 0, 0}, expected[4] = {0, 0, 0, 0}, after[4] = {0, 0, 0, 0};
  Encryptor::Decrypt(first, 4);
  Encryptor::Decrypt(expected, 4);
  Encryptor::ResetKeystream();
  Encryptor::Decrypt(first, 4);
  list.LoadTree(kArea);
  Encryptor::Decrypt(after, 4);
  EXPECT_EQ(std::vector<unsigned char>(after, after + 4),
            std::vector<unsigned char>(expected, expected + 4));
  EXPECT_EQ(Shape(*list.Tree(kArea)),
            "Organs(Liver Kidneys(Left kidney Right kidney)) Vessels(Aorta)");
  EXPECT_EQ(Sides(5005103), "--");
  EXPECT_EQ(Sides(5005201), "--");
}

TEST_F(InfoHierarchyTest, InitializeOpensTheAreaCollapsedAndLinksTheStates) {
  list.Initialize(kArea);
  ASSERT_EQ(list.CurrentRoot(), list.Tree(kArea));
  EXPECT_EQ(ShownRows(*list.CurrentRoot()), (std::vector<std::string>{"Organs", "Vessels"}));
  InfoItem* kidneys = Find(list.CurrentRoot(), "Kidneys");
  EXPECT_EQ(kidneys->ParentRow(), Find(list.CurrentRoot(), "Organs"));
  EXPECT_EQ(State(5005102)->Children, (std::vector<ObjectState*>{State(5005103), State(5005104)}));
  EXPECT_EQ(State(5005103)->Parents, (std::vector<ObjectState*>{State(5005102)}));
  EXPECT_TRUE(Logged("Initializing (Global Body Area=3, Tumor Mode Orientation=Neither)"));

  list.Initialize(7);
  EXPECT_EQ(list.CurrentRoot(), nullptr) << "an area without a table has no tree";
  EXPECT_EQ(list.BodyAreaNumber(), 7);
}

TEST_F(InfoHierarchyTest, TheListFollowsTheScenesAreaAndTriesAnAreaWithoutATreeOnce) {
  list.Update();
  EXPECT_EQ(list.CurrentRoot(), list.Tree(kArea)) << "the first update opens the scene's area";
  // Regression: an area without a table was initialised again in every frame, and each time
  // every tree was collapsed; now it is tried once.
  InfoControl other(nullptr, "InfoList", 0, 0, 300, 220);
  other.SetScene(scene);
  scene->Open(7);
  other.Update();
  EXPECT_EQ(other.CurrentRoot(), nullptr);
  EXPECT_EQ(other.BodyAreaNumber(), 7);
  Find(other.Tree(kArea), "Organs")->SetExpanded(true);
  other.Update();
  EXPECT_TRUE(Find(other.Tree(kArea), "Organs")->Expanded());
}

TEST_F(InfoHierarchyTest, AGroupWithoutAColourOfItsOwnTakesItsFirstColouredChildsColour) {
  State(5005103)->Color = {10, 20, 30, 255};
  State(5005104)->Color = {40, 50, 60, 255};
  State(5005100)->Color = {1, 2, 3, 255};
  list.Initialize(kArea);
  EXPECT_EQ(State(5005102)->Color, (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(State(5005102)->DefaultColor, (Rgba{10, 20, 30, 255}));
  EXPECT_EQ(State(5005100)->Color, (Rgba{1, 2, 3, 255})) << "a colour of its own stays";
}

TEST_F(InfoHierarchyTest, ASideBoxShowsItsSideOnEveryStructureBelowTheRow) {
  list.Initialize(kArea);
  InfoItem* organs = Find(list.CurrentRoot(), "Organs");
  const int32_t before = ObjectStateRegistry::VisibilityChangeCount();
  MouseEventArgs click;
  click.x = 4, click.y = 4;
  organs->LeftBox()->OnLeftClick(click);
  EXPECT_EQ(Sides(5005100), "L-");
  for (int32_t uid : {5005101, 5005102, 5005103, 5005104}) EXPECT_EQ(Sides(uid), "L-") << uid;
  EXPECT_EQ(Sides(5005201), "--");
  EXPECT_GT(ObjectStateRegistry::VisibilityChangeCount(), before);

  MouseEventArgs again;
  again.x = 4, again.y = 4;
  organs->LeftBox()->OnLeftClick(again);
  for (int32_t uid : {5005100, 5005101, 5005103, 5005104}) EXPECT_EQ(Sides(uid), "--") << uid;
}

TEST_F(InfoHierarchyTest, SubtreeShownSwitchesTheStructureAndEverythingBelowIt) {
  list.Initialize(kArea);
  list.CurrentRoot()->SetSubtreeShown(true, 5005102);
  for (int32_t uid : {5005102, 5005103, 5005104}) EXPECT_EQ(Sides(uid), "LR") << uid;
  for (int32_t uid : {5005100, 5005101, 5005201}) EXPECT_EQ(Sides(uid), "--") << uid;
  list.CurrentRoot()->SetSubtreeShown(false, 5005100);
  for (int32_t uid : {5005100, 5005102, 5005103, 5005104}) EXPECT_EQ(Sides(uid), "--") << uid;
}

TEST_F(InfoHierarchyTest, ExpandToShownOpensOnlyTheRowsAboveAShownStructure) {
  list.Initialize(kArea);
  State(5005104)->ShowRight = true;
  EXPECT_FALSE(list.CurrentRoot()->ExpandToShown(5005103)) << "hidden: nothing opens";
  EXPECT_EQ(ShownRows(*list.CurrentRoot()), (std::vector<std::string>{"Organs", "Vessels"}));
  EXPECT_TRUE(list.CurrentRoot()->ExpandToShown(5005104));
  EXPECT_EQ(ShownRows(*list.CurrentRoot()),
            (std::vector<std::string>{"Organs", "Liver", "Kidneys", "Left kidney", "Right kidney",
                                      "Vessels"}));
}

TEST_F(InfoHierarchyTest, ExpandToLevelOpensTheRowsAboveTheLevel) {
  list.Initialize(kArea);
  const struct {
    int32_t level;
    std::vector<std::string> rows;
  } cases[] = {
      {0, {"Organs", "Vessels"}},
      {1, {"Organs", "Liver", "Kidneys", "Vessels", "Aorta"}},
      {2, {"Organs", "Liver", "Kidneys", "Left kidney", "Right kidney", "Vessels", "Aorta"}},
      {0, {"Organs", "Vessels"}},
  };
  for (const auto& c : cases) {
    list.ExpandToLevel(c.level);
    EXPECT_EQ(ShownRows(*list.CurrentRoot()), c.rows) << c.level;
  }
}

TEST_F(InfoHierarchyTest, ATumourCaseShowsItsStructuresOnTheSidesOfItsOrientation) {
  // Entries: Left kidney with flags (1, 0), Aorta with (0, 1).
  auto tumor = std::make_shared<TumorRecord>();
  tumor->firstValue = 5005100;
  tumor->pairs = {0x2F, 0x5F, 0x4C, 0, 1, 0, 0, 0, 0x91, 0x5F, 0x4C, 0, 0, 1, 0, 0};
  TheTumorList() = {nullptr, tumor};
  TumorListIndex() = 1;
  const struct {
    int32_t orientation;
    std::string kidney, aorta;
  } cases[] = {{0, "L-", "-R"}, {1, "-R", "L-"}, {2, "LR", "LR"}};
  for (const auto& c : cases) {
    ObjectStateRegistry::HideAll();
    document->TumorModeDataOrientation = c.orientation;
    list.Initialize(kArea);
    EXPECT_EQ(Sides(5005103), c.kidney) << c.orientation;
    EXPECT_EQ(Sides(5005201), c.aorta) << c.orientation;
    EXPECT_EQ(ShownRows(*list.CurrentRoot()),
              (std::vector<std::string>{"Organs", "Liver", "Kidneys", "Left kidney", "Right kidney",
                                        "Vessels", "Aorta"}));
    EXPECT_EQ(list.FirstTumorStartUID, 5005100);
    EXPECT_EQ(list.FirstTumorModeDataOrientation, c.orientation);
  }
}

TEST_F(InfoHierarchyTest, WithoutTheInfoPanelOptionNoTableIsRead) {
  TheProgramOptions().NoInfoForm = true;
  list.Initialize(kArea);
  TheProgramOptions().NoInfoForm = false;
  EXPECT_EQ(list.CurrentRoot(), nullptr);
  EXPECT_TRUE(list.FlatList().empty());
}

TEST_F(InfoHierarchyTest, TheCurrentListHoldsTheNamedShownStructuresSortedByName) {
  InfoControl current(nullptr, "CurrentList", 0, 0, 300, 220);
  current.SetScene(scene);
  State(5005201)->ShowLeft = true;
  State(5005101)->ShowRight = true;
  State(5005103)->ShowLeft = true;
  State(77777)->ShowLeft = true;                 // no name: left out
  ObjectStateRegistry::CountVisibilityChange();  // a list built at count 0 is never rebuilt
  current.BuildCurrentList();
  ASSERT_NE(current.CurrentRoot(), nullptr);
  EXPECT_EQ(Shape(*current.CurrentRoot()), "Aorta Left kidney Liver");

  // A visibility change rebuilds it on the next update.
  SetObjectVisibility(State(5005104), true, true, true, true);
  current.Update();
  EXPECT_EQ(Shape(*current.CurrentRoot()), "Aorta Left kidney Liver Right kidney");
}

TEST_F(InfoHierarchyTest, TheListStateKeepsTheOpenRows) {
  list.Initialize(kArea);
  list.ExpandToLevel(1);
  list.FirstTumorStartUID = 5005100;
  TiXmlElement parent("Parent");
  ASSERT_TRUE(list.SaveOrLoadState(true, 0, &parent));
  const TiXmlElement* saved = parent.FirstChildElement("InfoList");
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->Attribute("FirstTumorStartUID"), "5005100");
  EXPECT_STREQ(saved->Attribute("BodyAreaNumber"), "3");

  InfoControl restored(nullptr, "InfoList", 0, 0, 300, 220);
  restored.SetScene(scene);
  ASSERT_TRUE(restored.SaveOrLoadState(false, 0, &parent));
  EXPECT_EQ(restored.FirstTumorStartUID, 5005100);
  EXPECT_EQ(ShownRows(*restored.CurrentRoot()), ShownRows(*list.CurrentRoot()));
  EXPECT_FALSE(restored.SaveOrLoadState(false, 0, nullptr));
}

TEST_F(InfoHierarchyTest, AnItemWithoutAReadableUidTakesThePreviousItemsValue) {
  TiXmlDocument document;
  document.Parse(
      "<P><InfoList BodyAreaNumber=\"3\" FirstTumorStartUID=\"x\">"
      "<Item UID=\"5005102\" Expanded=\"1\"/><Item UID=\"oops\" Expanded=\"0\"/>"
      "<Item UID=\"5005100\"/></InfoList></P>");
  ASSERT_FALSE(document.Error());
  ASSERT_TRUE(list.SaveOrLoadState(false, 0, document.RootElement()));
  EXPECT_EQ(list.FirstTumorStartUID, -1) << "a value that is not a number is not taken";
  // Kidneys opened, then closed again by the item without a UID; Organs closed (Expanded kept 0).
  EXPECT_FALSE(Find(list.CurrentRoot(), "Kidneys")->Expanded());
  EXPECT_FALSE(Find(list.CurrentRoot(), "Organs")->Expanded());
}

}  // namespace
