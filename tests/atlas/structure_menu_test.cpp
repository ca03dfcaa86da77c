// The shared structure menu: showing and hiding a structure, and the web searches, whose whole
// query is encoded and whose link goes to the scene's actions (recorded here instead of a browser).
#include <gtest/gtest.h>

#include "atlas/BezierObject.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/StructureMenu.h"
#include "atlas/StructureSearchLinks.h"
#include "gui/Menu.h"
#include "support/RecordingSceneActions.h"

namespace {

// Binds the menu code to recorded scene actions, so a chosen search leaves its link in opened_ and
// no browser starts.
class StructureMenuTest : public testing::Test {
 protected:
  void SetUp() override {
    // The registry is shared by the whole process. Clearing it here and again in TearDown keeps
    // the state with id 77 from carrying over between tests.
    ObjectStateRegistry::Reset();
    BuildStructureContextMenu();
  }
  void TearDown() override { ObjectStateRegistry::Reset(); }
  void Choose(ObjectState& state, const std::string& text) { StructureMenuAction(text, state, actions_); }
  RecordingSceneActions actions_;
  // Refers into actions_, so it has to be declared after it: members are initialised in
  // declaration order.
  std::vector<std::string>& opened_ = actions_.openedLinks;
};

TEST(StructureSearchLinks, TheWholeQueryIsPercentEncoded) {
  EXPECT_EQ(PercentEncode("Left lung"), "Left%20lung");
  // Left unencoded, & would start another parameter, # would end the query and + could be read as
  // a blank.
  EXPECT_EQ(PercentEncode("a&b=c/d?e#f+g%"), "a%26b%3Dc%2Fd%3Fe%23f%2Bg%25");
  // The encoding works on UTF-8 bytes, not characters: ü is C3 BC and ß is C3 9F, so each gives
  // two escapes.
  EXPECT_EQ(PercentEncode("Grüße"), "Gr%C3%BC%C3%9Fe");
  EXPECT_EQ(PercentEncode("A-z_0.9~"), "A-z_0.9~");
  EXPECT_EQ(StructureSearchLink(StructureSearch::Web, "x y&z"), "https://www.google.com/search?q=x%20y%26z");
  EXPECT_EQ(StructureSearchLink(StructureSearch::Literature, "lung"),
            "https://www.ncbi.nlm.nih.gov/pubmed/?term=lung");
  EXPECT_EQ(StructureSearchLink(StructureSearch::Images, "lung"),
            "https://www.yottalook.com/results_images.php?q=lung");
}

TEST_F(StructureMenuTest, TheMenuHoldsItsItemsInOrder) {
  std::vector<std::string> texts;
  for (const Menu* item : StructureContextMenu()->Items()) texts.push_back(item->Text());
  EXPECT_EQ(texts, StructureMenuItems());
  EXPECT_EQ(texts, (std::vector<std::string>{"Text", "Find Slice", "Structure On/Off", "Related Structures On/Off",
                                             "Change Color", "Yottalook", "PubMed", "Google"}));
}

TEST_F(StructureMenuTest, TheSearchesOpenTheEncodedSearchNameThroughTheOpener) {
  ObjectState* state = ObjectStateRegistry::GetOrCreate(77);
  Choose(*state, "Google");
  Choose(*state, "PubMed");
  Choose(*state, "Yottalook");
  ASSERT_EQ(opened_.size(), 3u);
  // rfind with position 0 matches at the start or not at all, which makes it a prefix check. The
  // encoded name after the prefix is left open.
  EXPECT_EQ(opened_[0].rfind("https://www.google.com/search?q=", 0), 0u) << opened_[0];
  EXPECT_EQ(opened_[1].rfind("https://www.ncbi.nlm.nih.gov/pubmed/?term=", 0), 0u) << opened_[1];
  EXPECT_EQ(opened_[2].rfind("https://www.yottalook.com/results_images.php?q=", 0), 0u) << opened_[2];
}

}  // namespace
