// The document's wiring of the info panel: the structure actions of the scene (the menu's switch of
// a structure with everything below it, the Caps Lock click) reach the panel, and the panel reads
// the document's tumour orientation and sets its highlighted names, which the key views keep.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "InfoPanelFixture.h"
#include "atlasviews/KeyForm.h"
#include "atlas/NameEntry.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasviews/StructureClick.h"
#include "tools/InfoForm.h"
#include "tools/InfoItem.h"
#include "tools/SearchBox.h"

namespace {

class InfoDocumentLinksTest : public InfoPanelFixture {
 protected:
  // The real start-up: the agreement accepted makes the scene and the forms.
  InfoDocumentLinksTest() {
    delete TheDataDazo();
    TheDataDazo() = nullptr;
    StartAndAccept();
    info = TheDocumentForms().info;
  }
  InfoForm* info = nullptr;
};

TEST_F(InfoDocumentLinksTest, TheScenesStructureActionsReachThePanel) {
  ASSERT_NE(info, nullptr);
  info->SetBodyArea(kArea);
  TheStructureClickHooks().setSubtreeShown(5005102, true);
  for (int32_t uid : {5005102, 5005103, 5005104}) EXPECT_EQ(Sides(uid), "LR") << uid;
  EXPECT_FALSE(Find(info->InfoList()->CurrentRoot(), "Kidneys")->Expanded());
  TheStructureClickHooks().expandInfo(5005103);
  EXPECT_TRUE(Find(info->InfoList()->CurrentRoot(), "Organs")->Expanded());
  EXPECT_TRUE(Find(info->InfoList()->CurrentRoot(), "Kidneys")->Expanded());
}

TEST_F(InfoDocumentLinksTest, ThePanelReadsTheTumourOrientationAndSetsTheHighlightedNames) {
  ASSERT_NE(info, nullptr);
  document->TumorModeDataOrientation = -1;
  info->SetBodyArea(kArea);
  EXPECT_TRUE(Logged("Initializing (Global Body Area=3, Tumor Mode Orientation=Neither)"));

  document->highlightedName = "Liver";
  TheInfoPanelLinks().highlightedNames("", "Kidneys");
  EXPECT_EQ(document->highlightedName, "");
  ASSERT_NE(TheDocumentForms().key, nullptr);
  EXPECT_EQ(TheDocumentForms().key->HighlightedName, "Kidneys");
}

// Who names the structure -> the key views' name after the next frame's update.
TEST_F(InfoDocumentLinksTest, TheKeyViewsKeepTheNameTheyAreGivenAcrossFrames) {
  // The key views copied the document's name every frame, so a name set only on them (the info
  // panel's rows, the report's links, the search's list) was wiped at once; now they show what
  // they were last given, and the highlights keep both texts in step.
  KeyForm* key = TheDocumentForms().key;
  ASSERT_NE(key, nullptr);
  NameEntry liver_name;
  liver_name.Name = "Liver";
  ObjectState* liver = ObjectStateRegistry::GetOrCreate(5005101);
  liver->NameEntry = &liver_name;
  const struct {
    const char* who;
    std::function<void()> name;
    std::string document, key;
  } cases[] = {
      {"a panel row", [] { TheInfoPanelLinks().highlightedNames("", "Kidneys"); }, "", "Kidneys"},
      {"the search list", [] { TheSearchBoxLinks().keyHighlightedName("Aorta"); }, "", "Aorta"},
      {"a named highlight", [&] { ObjectStateRegistry::Highlight(liver, true); }, "Liver", "Liver"},
      {"a clear", [] { ObjectStateRegistry::ClearHighlight(false); }, "", ""},
  };
  for (const auto& c : cases) {
    c.name();
    key->OnUpdate();
    EXPECT_EQ(document->highlightedName, c.document) << c.who;
    EXPECT_EQ(key->HighlightedName, c.key) << c.who;
  }
  liver->NameEntry = nullptr;
}

}  // namespace
