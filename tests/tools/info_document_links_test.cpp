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
#include "atlasviews/Scene.h"
#include "tools/InfoForm.h"
#include "tools/InfoItem.h"

namespace {

class InfoDocumentLinksTest : public InfoPanelFixture {
 protected:
  // The real start-up: the agreement accepted makes the scene and the forms.
  InfoDocumentLinksTest() {
    document->ReplaceScene(nullptr);
    StartAndAccept();
    info = TheDocumentForms().info;
  }
  // What the scene the document made asks of the document.
  SceneActions& Actions() { return document->SceneOrNull()->Actions(); }
  InfoForm* info = nullptr;
};

TEST_F(InfoDocumentLinksTest, TheScenesStructureActionsReachThePanel) {
  ASSERT_NE(info, nullptr);
  info->SetBodyArea(kArea);
  Actions().SetSubtreeShown(5005102, true);
  for (int32_t uid : {5005102, 5005103, 5005104}) EXPECT_EQ(Sides(uid), "LR") << uid;
  EXPECT_FALSE(Find(info->InfoList()->CurrentRoot(), "Kidneys")->Expanded());
  Actions().ExpandInfoTo(5005103);
  EXPECT_TRUE(Find(info->InfoList()->CurrentRoot(), "Organs")->Expanded());
  EXPECT_TRUE(Find(info->InfoList()->CurrentRoot(), "Kidneys")->Expanded());
}

TEST_F(InfoDocumentLinksTest, ThePanelReadsTheTumourOrientationAndSetsTheHighlightedNames) {
  ASSERT_NE(info, nullptr);
  document->TumorModeDataOrientation = -1;
  info->SetBodyArea(kArea);
  EXPECT_TRUE(Logged("Initializing (Global Body Area=3, Tumor Mode Orientation=Neither)"));

  document->highlightedName = "Liver";
  Actions().SetHighlightedNames("", "Kidneys");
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
      {"a panel row", [&] { Actions().SetHighlightedNames("", "Kidneys"); }, "", "Kidneys"},
      {"the search list", [&] { Actions().SetKeyHighlightedName("Aorta"); }, "", "Aorta"},
      {"a named highlight", [&] { ObjectStateRegistry::Highlight(liver, true, Actions()); }, "Liver", "Liver"},
      {"a clear", [&] { ObjectStateRegistry::ClearHighlight(false, Actions()); }, "", ""},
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
