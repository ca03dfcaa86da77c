// The scene state read from a saved scene or work file before the scene owner applies it: what an
// absent or unreadable attribute leaves, and which objects are left out.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "atlas/SavedSceneState.h"

namespace {

std::optional<SavedSceneState> Read(const char* xml) {
  TiXmlDocument document;
  document.Parse(xml);
  return ReadSavedSceneState(&document);
}

TEST(SavedSceneStateTest, ReadsWhatIsThereAndLeavesTheRestEmpty) {
  EXPECT_FALSE(Read("<Other/>").has_value());
  EXPECT_FALSE(ReadSavedSceneState(nullptr).has_value());

  const auto bare = Read("<Dazo><BodyArea SliceNumber=\"twelve\"/></Dazo>");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->SliceNumber, 0);
  EXPECT_FALSE(bare->HasVisibilityList);
  EXPECT_TRUE(bare->DrawSettings.Enabled2D) << "the defaults";

  const auto full = Read(
      "<Dazo><BodyArea SliceNumber=\"12\"/><DrawSettings Enabled3D=\"1\"/><VisibilityList>"
      "<Object UID=\"x7\" ShowLeft=\"1\"/>"
      "<Object UID=\"7\" ShowLeft=\"1\"><Color Red=\"300\" Green=\"g\"/></Object>"
      "<Object UID=\"8\" ShowLeft=\"0\" ShowRight=\"2\"/>"
      "</VisibilityList></Dazo>");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->SliceNumber, 12);
  EXPECT_TRUE(full->DrawSettings.Enabled3D);
  EXPECT_TRUE(full->HasVisibilityList);
  ASSERT_EQ(full->Structures.size(), 2u) << "the object whose UID is no number is left out";
  const SavedStructure& seven = full->Structures[0];
  EXPECT_EQ(seven.Uid, 7);
  EXPECT_EQ(seven.ShowLeft, std::optional<bool>(true));
  EXPECT_FALSE(seven.ShowRight.has_value());
  EXPECT_EQ(seven.Color, (ColorChannels{uint8_t{44}, std::nullopt, std::nullopt, std::nullopt}));
  const SavedStructure& eight = full->Structures[1];
  EXPECT_EQ(eight.ShowLeft, std::optional<bool>(false));
  EXPECT_EQ(eight.ShowRight, std::optional<bool>(true));
}

}  // namespace
