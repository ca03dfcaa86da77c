// The document's wiring of the info panel: the structure actions of the scene (the menu's switch of
// a structure with everything below it, the Caps Lock click) reach the panel, and the panel reads
// the document's tumour orientation and sets its highlighted names.
#include <gtest/gtest.h>

#include "InfoPanelFixture.h"
#include "atlas/StructureClick.h"
#include "tools/InfoForm.h"
#include "tools/InfoItem.h"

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
  TheStructureClickHooks().setSubtreeShown(5102, true);
  for (int32_t uid : {5102, 5103, 5104}) EXPECT_EQ(Sides(uid), "LR") << uid;
  EXPECT_FALSE(Find(info->InfoList()->CurrentRoot(), "Kidneys")->Expanded());
  TheStructureClickHooks().expandInfo(5103);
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

}  // namespace
