// The report body under the mouse, inside a document with a scene: hovering a line highlights and
// names its structure and whitens the line (moving off clears it), a click opens the structure's
// page, a Shift click shows or hides the structure (its line then takes the structure's colour),
// and a right click on a heading opens the heading menu, whose items move that heading.
#include <gtest/gtest.h>

#include "atlas/BezierObject.h"
#include "atlas/DiagnosticInformation.h"
#include "atlasviews/StructureMenu.h"
#include "gui/InputDispatch.h"
#include "gui/Menu.h"
#include "gui/ToolkitContext.h"
#include "platform/VirtualKeys.h"
#include "tools/DiagnosticHeading.h"
#include "tools/DiagnosticLink.h"
#include "tools/DiagnosticText.h"
#include "tools/HeadingSettings.h"
#include "viewer/shell/DocumentFixture.h"
#include "viewer/shell/ShellSceneActions.h"

namespace {

class ReportMouseTest : public DocumentFixture {
 protected:
  ReportMouseTest() {
    Scene& scene = InstallScene();
    scene.SetActions(&actions_);
    body_.SetScene(&scene);
    for (const auto* group : {&organs_, &vessels_}) {
      DiagnosticEntry entry;
      entry.Uid = group->Id * 100;
      entry.GroupId = group->Id;
      entry.Name = group->Name;
      entry.Group = group;
      entries_.push_back(entry);
    }
    ObjectState* liver = ObjectStateRegistry::GetOrCreate(100);
    liver_name_.Name = "Liver";
    liver->NameEntry = &liver_name_;
    liver->Color = {200, 100, 50, 255};
    body_.LoadForRegions(
        {{100, liver, &entries_[0], 1, "liver"}, {200, nullptr, &entries_[1], 1, "aorta"}},
        kCustomHeadingsFile);
  }
  ~ReportMouseTest() override {
    document->SceneOrNull()->SetActions(nullptr);
    HeadingSettings().clear();
  }
  // An event at a point of the body's content (its parent's space is the document's).
  MouseEventArgs At(int32_t x, int32_t y) {
    MouseEventArgs event;
    event.x = body_.GetLeft() + x;
    event.y = body_.GetTop() + y;
    return event;
  }
  MouseEventArgs AtLink(DiagnosticHeading& heading, std::size_t link) {
    DiagnosticLink& line = *heading.Links()[link];
    return At(line.GetLeft() + 80, heading.GetTop() + line.GetTop() + 5);
  }
  DiagnosticHeading& Heading(std::size_t i) { return *body_.Headings()[i]; }
  DiagnosticLink& Liver() { return *Heading(0).Links()[0]; }

  const DiagnosticGroup organs_{1, "Organs"};
  const DiagnosticGroup vessels_{2, "Vessels"};
  std::vector<DiagnosticEntry> entries_;
  NameEntry liver_name_;
  std::vector<int32_t> pages_;
  // The document's actions, with the pages asked for recorded in `pages_`.
  struct PageRecordingActions : ShellSceneActions {
    explicit PageRecordingActions(std::vector<int32_t>& pages) : pages(pages) {}
    void OpenStructurePage(int32_t uid) override { pages.push_back(uid); }
    std::vector<int32_t>& pages;
  } actions_{pages_};
  DiagnosticText body_{document.get(), "DiagText", 50, 20, 400, 300};
};

TEST_F(ReportMouseTest, HoverHighlightsAndNamesTheStructure) {
  ObjectState& liver = *Liver().State();
  MouseEventArgs move = AtLink(Heading(0), 0);
  body_.OnMouseMove(move);
  EXPECT_TRUE(move.handled);
  EXPECT_TRUE(liver.Highlighted);
  EXPECT_EQ(document->highlightedName, "Liver");
  EXPECT_EQ(body_.HoverItem(), &Liver());
  body_.Update();
  EXPECT_EQ(Liver().TextColor(), (ColorRGBA{255, 255, 255, 255}));

  MouseEventArgs off = At(300, 290);  // inside the body, below every line
  body_.OnMouseMove(off);
  EXPECT_FALSE(liver.Highlighted);
  EXPECT_EQ(document->highlightedName, "");
  body_.Update();
  EXPECT_EQ(Liver().TextColor(), kReportLinkColor);
  // From one line straight to the next: only the second structure stays highlighted.
  body_.OnMouseMove(move = AtLink(Heading(0), 0));
  MouseEventArgs aorta = AtLink(Heading(1), 0);
  body_.OnMouseMove(aorta);
  EXPECT_FALSE(liver.Highlighted);
  EXPECT_TRUE(ObjectStateRegistry::GetOrCreate(200)->Highlighted);
  EXPECT_EQ(ObjectStateRegistry::HighlightedCount(), 1);
}

TEST_F(ReportMouseTest, ClicksOpenThePageOrWithShiftSwitchTheStructure) {
  ObjectState& liver = *Liver().State();
  MouseEventArgs click = AtLink(Heading(0), 0);
  body_.OnLeftClick(click);
  EXPECT_EQ(pages_, std::vector<int32_t>{100});
  EXPECT_FALSE(liver.ShowLeft || liver.ShowRight);

  Toolkit().Window.KeyState[platform::vk::kShift] = 0x80;
  for (bool shown : {true, false}) {
    MouseEventArgs shift_click = AtLink(Heading(0), 0);
    body_.OnLeftClick(shift_click);
    EXPECT_EQ(liver.ShowLeft, shown);
    EXPECT_EQ(liver.ShowRight, shown);
    if (shown) {
      MouseEventArgs off = At(300, 290);
      body_.OnMouseMove(off);  // no longer hovered nor highlighted: the structure's colour
      body_.Update();
      EXPECT_EQ(Liver().TextColor(), (ColorRGBA{200, 100, 50, 255}));
    }
  }
  Toolkit().Window.KeyState[platform::vk::kShift] = 0;
  EXPECT_EQ(pages_.size(), 1u);
  EXPECT_TRUE(Liver().IsEnabled());  // a click on the text leaves the tick alone
}

TEST_F(ReportMouseTest, TheHeadingMenuMovesTheHeadingItWasOpenedFor) {
  ASSERT_EQ(Heading(0).Text(), "Organs");
  MouseEventArgs right = At(200, Heading(0).GetTop() + 5);
  Toolkit().Input.current = right;
  body_.OnRightClick(right);
  Menu* menu = body_.HeadingMenu();
  ASSERT_TRUE(menu->IsOpen());
  EXPECT_EQ(menu->Name(), "DiagnosticTextHeaderContextMenu");
  EXPECT_EQ(menu->Target(), &Heading(0));
  std::vector<std::string> items;
  for (Menu* item : menu->Items()) items.push_back(item->Text());
  EXPECT_EQ(items,
            (std::vector<std::string>{"Move To Top", "Move Up", "Move Down", "Move To Bottom"}));

  // Choosing "Move To Bottom" (the fourth row).
  MouseEventArgs choose;
  choose.x = menu->GetLeft() + 5;
  choose.y = menu->GetTop() + 3 * Toolkit().DefaultFont->LineHeight() + 3;
  menu->OnMouseMove(choose);
  choose.handled = false;
  menu->OnLeftClick(choose);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(Heading(0).Text(), "Vessels");
  EXPECT_EQ(Heading(1).Text(), "Organs");
  EXPECT_EQ(HeadingSettingOrder(1), 100);  // kept in the user's file at once
}

TEST_F(ReportMouseTest, ARightClickOnALineOpensTheStructureMenuForItsStructure) {
  BuildStructureContextMenu();
  MouseEventArgs right = AtLink(Heading(0), 0);
  Toolkit().Input.current = right;
  body_.OnRightClick(right);
  EXPECT_TRUE(right.handled);
  ASSERT_NE(StructureContextMenu(), nullptr);
  EXPECT_TRUE(StructureContextMenu()->IsOpen());
  EXPECT_EQ(StructureMenuTarget(), Liver().State());
  EXPECT_FALSE(body_.HeadingMenu()->IsOpen());
}

}  // namespace
