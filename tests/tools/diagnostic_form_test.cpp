// The report form: its tabs ("All" with every group, then the tab file's, the default chosen),
// a tab button choosing the groups shown and rebuilding with the default settings, "Defaults",
// "All On" and "All Off", the close box, and where ShowForRegions puts the form.
#include <gtest/gtest.h>

#include <filesystem>

#include <tinyxml.h>
#include "ReportFixture.h"

#include "gui/Button.h"
#include "gui/PictureButton.h"
#include "gui/Slider.h"
#include "gui/ToggleButton.h"
#include "gui/log_tail.h"
#include "tools/DiagnosticForm.h"
#include "tools/DiagnosticHeading.h"
#include "tools/DiagnosticText.h"

namespace {

// Puts the three groups into the program-wide diagnostic tables, so a form made afterwards finds
// UIDs 1 to 3 for its "All" tab. Each test then follows the same path: an optional tab file, a
// form built from it, regions shown in it, and its headings and buttons read back.
class DiagnosticFormTest : public ReportFixture {
 protected:
  DiagnosticFormTest() {
    DiagnosticTables& tables = DiagnosticInformation();
    // The tables own copies of the fixture's groups. The lookup by UID points at those copies, and
    // it stays right while the vector grows because each group has its own heap allocation.
    for (const DiagnosticGroup* group : {&organs_, &vessels_, &nerves_}) {
      tables.groups.push_back(std::make_unique<DiagnosticGroup>(*group));
      tables.groupsById[group->Id] = tables.groups.back().get();
    }
    tables.loaded = true;
  }
  // Call this before MakeForm: the tabs are already built when the form's constructor returns.
  void WriteTabs(const std::string& content) {
    std::filesystem::create_directories(folder_.Path() + "/Viewer/Zodu");
    WriteFile("Viewer/Zodu/DiagnosticTabs.xml", content);
  }
  std::unique_ptr<DiagnosticForm> MakeForm() {
    return std::make_unique<DiagnosticForm>(&root_, "DiagnosticForm", 40, 0, 350, 500, true);
  }
  // Gives each tab as "name|tooltip|on or off" followed by its header UIDs, so "Vessels||on 2" is
  // the chosen tab with no tooltip and only group 2.
  static std::vector<std::string> TabSummary(const DiagnosticForm& form) {
    std::vector<std::string> tabs;
    for (const ReportTab& tab : form.Tabs()) {
      std::string line =
          tab.Name + "|" + tab.Tooltip + "|" + (tab.button->IsChecked() ? "on" : "off");
      for (int32_t uid : tab.headers) line += " " + std::to_string(uid);
      tabs.push_back(line);
    }
    return tabs;
  }
  // Joins the heading names in display order, each closed by a semicolon; an empty string
  // therefore means no headings at all.
  static std::string HeadingNames(const DiagnosticForm& form) {
    std::string names;
    for (const auto& heading : form.Body()->Headings()) names += heading->Text() + ";";
    return names;
  }
  // One region for each group, given in the order organs, vessels, nerves. The headings are
  // expected as "Nerves;Organs;Vessels;", so a form that merely kept the input order would fail.
  std::vector<CrossedStructure> Regions() const {
    return {Region(&liver_, 1, "liver"), Region(&aorta_, 1, "aorta"), Region(&vagus_, 1, "vagus")};
  }
};

TEST_F(DiagnosticFormTest, TabsComeFromTheFileAfterAll) {
  // The expected UIDs "2 3" pin how a tab's children are read: Other, ahead of the first Header,
  // is left out, the non-numeric "x" adds nothing, and Note counts although it is no Header.
  // Default="TRUE" chooses its tab, while Default="yes" on the nameless one does not.
  WriteTabs(
      "<Tabs><Tab Name=\"Vessels\" Tooltip=\"Vessels and nerves\" Default=\"TRUE\">"
      "<Other UID=\"9\"/><Header UID=\"2\"/><Header UID=\"x\"/><Note UID=\"3\"/></Tab>"
      "<Tab Default=\"yes\"/></Tabs>");
  std::unique_ptr<DiagnosticForm> form = MakeForm();
  EXPECT_EQ(TabSummary(*form),
            (std::vector<std::string>{"All|All Groups|off 1 2 3",
                                      "Vessels|Vessels and nerves|on 2 3", "||off"}));
  // The body keeps a pointer to an element of the form's own tab list, so that list must not
  // reallocate while the body uses it. Index 1 is the file's first tab, as "All" takes index 0.
  EXPECT_EQ(form->Body()->CurrentTab(), &form->Tabs()[1]);
  EXPECT_TRUE(form->IsHidden());
  for (const ReportTab& tab : form->Tabs()) {
    EXPECT_EQ(tab.button->Name(), "TabButton");
    EXPECT_EQ(tab.button->Text(), tab.Name);
    EXPECT_EQ(tab.button->Tooltip(), tab.Tooltip);
  }
}

TEST_F(DiagnosticFormTest, WithoutADefaultOrATabFileAllIsCurrent) {
  // The empty string stands for no tab file and has to come first, because a file written in one
  // round is still there in the next. The other two are a file without a default and one with the
  // wrong root element.
  for (const std::string& file : {std::string(), std::string("<Tabs><Tab Name=\"A\"/></Tabs>"),
                                  std::string("<NoTabs><Tab Name=\"A\"/></NoTabs>")}) {
    if (!file.empty()) WriteTabs(file);
    std::unique_ptr<DiagnosticForm> form = MakeForm();
    ASSERT_FALSE(form->Tabs().empty());
    EXPECT_EQ(form->Body()->CurrentTab(), &form->Tabs()[0]) << file;
    EXPECT_TRUE(form->Tabs()[0].button->IsChecked());
  }
}

TEST_F(DiagnosticFormTest, TabButtonsChooseTheGroupsShown) {
  WriteTabs("<Tabs><Tab Name=\"Vessels\"><Header UID=\"2\"/></Tab><Tab Name=\"None\"/></Tabs>");
  std::unique_ptr<DiagnosticForm> form = MakeForm();
  form->ShowForRegions(Regions());
  EXPECT_EQ(HeadingNames(*form), "Nerves;Organs;Vessels;");
  const std::vector<ReportTab>& tabs = form->Tabs();
  // Moves the bar away from the top first, so that the zero expected after the click shows that
  // changing tabs scrolls back.
  form->VerticalBar()->SetPosition(0.7f);
  tabs[1].button->Click();
  EXPECT_EQ(HeadingNames(*form), "Vessels;");
  EXPECT_EQ(form->VerticalBar()->GetPosition(), 0.0f);
  EXPECT_EQ(TabSummary(*form)[0], "All|All Groups|off 1 2 3");
  EXPECT_EQ(TabSummary(*form)[1], "Vessels||on 2");
  tabs[1].button->Click();  // the current one again: stays chosen, rebuilt
  EXPECT_TRUE(tabs[1].button->IsChecked());
  EXPECT_EQ(HeadingNames(*form), "Vessels;");
  // This tab lists no header, and all three regions belong to a group, so nothing is left to show.
  tabs[2].button->Click();
  EXPECT_EQ(HeadingNames(*form), "");
  EXPECT_FALSE(tabs[1].button->IsChecked());
  tabs[0].button->Click();
  EXPECT_EQ(HeadingNames(*form), "Nerves;Organs;Vessels;");
}

TEST_F(DiagnosticFormTest, ButtonsSwitchHeadingsAndReloadTheDefaults) {
  std::unique_ptr<DiagnosticForm> form = MakeForm();
  form->ShowForRegions(Regions());
  const auto press = [&](const std::string& name) {
    // Returns at the first child of that name; reaching the end of the loop means the button does
    // not exist, which fails the test.
    for (Control* child : form->Children())
      if (child->Name() == name) return child->Click();
    ADD_FAILURE() << "no " << name;
  };
  const auto expanded = [&] {
    std::string flags;
    for (const auto& heading : form->Body()->Headings()) flags += heading->IsExpanded() ? "1" : "0";
    return flags;
  };
  press("AllOff");
  EXPECT_EQ(expanded(), "000");
  // Checks that the button also saves the change: Vessels is disabled, and as third heading it has
  // order 200, counting in hundreds from 0.
  EXPECT_NE(ReadFile(kCustomHeadingsFile).find("Enabled=\"0\" Order=\"200\" Text=\"Vessels\""),
            std::string::npos);
  press("AllOn");
  EXPECT_EQ(expanded(), "111");
  form->Body()->MoveToTop(form->Body()->Headings()[2].get());
  EXPECT_EQ(HeadingNames(*form), "Vessels;Nerves;Organs;");
  // Vessels has order 1, between Organs at 0 and Nerves at 2, but is disabled. It is expected
  // last, giving "110", because disabled headings come after the enabled ones whatever their
  // order.
  WriteFile(kDefaultHeadingsFile,
            "<CustomHeaders><Header UID=\"1\" Enabled=\"1\" Order=\"0\" Text=\"Organs\"/>"
            "<Header UID=\"2\" Enabled=\"0\" Order=\"1\" Text=\"Vessels\"/>"
            "<Header UID=\"3\" Enabled=\"1\" Order=\"2\" Text=\"Nerves\"/></CustomHeaders>");
  press("LoadDefaults");
  EXPECT_EQ(HeadingNames(*form), "Organs;Nerves;Vessels;");
  EXPECT_EQ(expanded(), "110");
  // The user's file keeps its content until the next change; the next showing reads it again.
  form->ShowForRegions(Regions());
  EXPECT_EQ(HeadingNames(*form), "Vessels;Nerves;Organs;");
  form->CloseBox()->Click();
  EXPECT_TRUE(form->IsHidden());
}

TEST_F(DiagnosticFormTest, ShowsAtTheBottomRightOfTheWindowButNeverOutsideItsTopLeft) {
  std::unique_ptr<DiagnosticForm> form = MakeForm();
  form->ShowForRegions(Regions());
  EXPECT_FALSE(form->IsHidden());
  EXPECT_EQ(form->GetLeft() + form->GetWidth(), 800);
  EXPECT_EQ(form->GetTop() + form->GetHeight(), 600);
  // Larger than the 800 by 600 window: aligning bottom right would give left 800 - 900 = -100 and
  // top 600 - 700 = -100, so both must be held at 0.
  form->SetHeight(700);
  form->SetWidth(900);
  form->ShowForRegions(Regions());
  EXPECT_EQ(form->GetTop(), 0);
  EXPECT_EQ(form->GetLeft(), 0);
}

TEST_F(DiagnosticFormTest, TheBodyFillsTheFormBelowTheRows) {
  std::unique_ptr<DiagnosticForm> form = MakeForm();
  DiagnosticText* body = form->Body();
  EXPECT_GT(body->GetTop(), form->Tabs()[0].button->Bottom());
  EXPECT_EQ(form->VerticalBar()->GetLeft(), body->Right());
  EXPECT_EQ(form->VerticalBar()->Right(), form->GetWidth() - form->MarginX());
  EXPECT_EQ(form->HorizontalBar()->GetTop(), body->Bottom());
  EXPECT_EQ(form->HorizontalBar()->Bottom(), form->GetHeight() - form->MarginY());
  form->SetWidth(500);
  form->SetHeight(400);
  // Sets both margins to 7, and the later height change is expected to keep them without another
  // call to Layout.
  form->Layout(7, 7);
  EXPECT_EQ(form->VerticalBar()->Right(), 500 - 7);
  EXPECT_EQ(form->HorizontalBar()->Bottom(), 400 - 7);
  form->SetHeight(300);  // the document shortening it to the window
  EXPECT_EQ(form->HorizontalBar()->Bottom(), 300 - 7);
  // The vertical bar ends where the horizontal one begins, so the two never overlap in the corner.
  EXPECT_EQ(form->VerticalBar()->Bottom(), 300 - 7 - form->HorizontalBar()->GetHeight());
}

TEST_F(DiagnosticFormTest, KeepsNoStateInTheSavedScene) {
  std::unique_ptr<DiagnosticForm> form = MakeForm();
  TiXmlElement parent("Forms");
  LogTail log;
  // Saving and loading both report success, yet the parent element must still have no children
  // afterwards. Only a null parent is refused.
  for (bool save : {true, false}) {
    EXPECT_TRUE(form->SaveOrLoadState(save, 0, &parent));
    EXPECT_TRUE(form->Body()->SaveOrLoadState(save, 0, &parent));
  }
  EXPECT_FALSE(form->SaveOrLoadState(true, 0, nullptr));
  EXPECT_EQ(parent.FirstChild(), nullptr);
  EXPECT_TRUE(log.Contains("DiagnosticForm Save Load"));
  EXPECT_TRUE(log.Contains("DiagnosticText Save Load"));
}

}  // namespace
