// The report body: headings built from regions in the order of the heading settings, the report
// text on the clipboard (CR LF lines, footer last, an empty report leaving the clipboard alone),
// tabs filtering the groups, collapsing and expanding headings (by their toggle and all at once),
// moving headings by their buttons and by the move operations, and every change kept in
// CustomAoI.xml so that the next rebuild shows the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "ReportFixture.h"
#include "gui/CheckBox.h"
#include "gui/DownButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/Slider.h"
#include "tools/DiagnosticHeading.h"
#include "tools/DiagnosticLink.h"
#include "tools/DiagnosticText.h"
#include "tools/ReportTabs.h"

namespace {

constexpr char kFooter[] = "\r\n\tVexa, by Tarvello Information Systems";

class DiagnosticTextTest : public ReportFixture {
 protected:
  std::vector<CrossedStructure> Regions() const {
    return {Region(&aorta_, 1, "aorta"),
            Region(&kidney_, 1, "%LeftRightUpDownSideways kidney"),
            Region(nullptr, 3, "fat pad", 77),
            Region(&liver_, 2, "liver"),
            Region(&kidney_, 2, "%LeftRightUpDownSideways kidney"),
            Region(&skipped_, 3, "skipped")};
  }
  // "Heading: line, line | Heading: ..." with "-" before unticked lines and "(off)" after
  // collapsed headings.
  std::string Shown() const {
    std::string shown;
    for (const auto& heading : body_.Headings()) {
      if (!shown.empty()) shown += " | ";
      shown += heading->Text() + (heading->IsExpanded() ? "" : " (off)") + ":";
      for (const auto& link : heading->Links())
        shown += std::string(link->IsEnabled() ? " " : " -") + link->Text();
    }
    return shown;
  }

  DiagnosticText body_{&root_, "DiagText", 0, 0, 300, 400};
};

TEST_F(DiagnosticTextTest, BuildsOrderedHeadingsAndCopiesTheReport) {
  body_.LoadForRegions(Regions(), kCustomHeadingsFile);
  EXPECT_EQ(Shown(),
            "Organs: Left kidney Liver Right kidney | Vessels: Aorta"
            " | These are also relevant to the selected region: : Fat pad");
  const std::string report =
      "Organs\r\n\tLeft kidney\r\n\tLiver\r\n\tRight kidney\r\n"
      "Vessels\r\n\tAorta\r\n"
      "These are also relevant to the selected region: \r\n\tFat pad\r\n";
  EXPECT_EQ(body_.ReportText(), report);
  EXPECT_EQ(Clipboard(), report + kFooter);
  // Heading, its lines and a blank line each, one heading height a line; the last heading's text
  // is wider than the 300-pixel body and wraps onto a second line.
  const int32_t line = body_.Headings()[0]->GetHeight();
  EXPECT_EQ(body_.Headings()[2]->GetHeight(), 2 * line);
  EXPECT_EQ(body_.ContentHeight(), (5 + 3 + 4) * line);
  EXPECT_EQ(body_.Headings()[1]->GetTop(), 5 * line);
  // Reading alone writes nothing.
  EXPECT_EQ(ReadFile(kCustomHeadingsFile), "");
}

TEST_F(DiagnosticTextTest, AnEmptyReportLeavesTheClipboardAlone) {
  clipboard_.SetContent("before");
  body_.LoadForRegions({Region(&skipped_, 1, "skipped")}, kCustomHeadingsFile);
  EXPECT_TRUE(body_.Headings().empty());
  EXPECT_EQ(Clipboard(), "before");
  body_.LoadForRegions({Region(&liver_, 1, "liver")}, kCustomHeadingsFile);
  body_.AllOff();
  EXPECT_EQ(body_.ReportText(), "");
  EXPECT_EQ(Clipboard(), std::string("Organs\r\n\tLiver\r\n") + kFooter);
}

TEST_F(DiagnosticTextTest, SettingsOrderHeadingsAndTogglesKeepThemInTheCustomFile) {
  WriteFile(kDefaultHeadingsFile,
            "<CustomHeaders><Header UID=\"2\" Enabled=\"1\" Order=\"0\" Text=\"Vessels\"/>"
            "<Header UID=\"1\" Enabled=\"0\" Order=\"100\" Text=\"Organs\"/></CustomHeaders>");
  body_.LoadForRegions(Regions(), kCustomHeadingsFile);  // no custom file yet: the defaults
  EXPECT_EQ(Shown(),
            "Vessels: Aorta | Organs (off): -Left kidney -Liver -Right kidney"
            " | These are also relevant to the selected region: : Fat pad");
  EXPECT_EQ(
      body_.ReportText(),
      "Vessels\r\n\tAorta\r\nThese are also relevant to the selected region: \r\n\tFat pad\r\n");

  // Unticking a line drops it from the report; expanding a heading ticks all of its lines again.
  DiagnosticHeading& organs = *body_.Headings()[1];
  body_.Headings()[0]->Links()[0]->Box()->Click();
  EXPECT_EQ(Shown(),
            "Vessels: -Aorta | Organs (off): -Left kidney -Liver -Right kidney"
            " | These are also relevant to the selected region: : Fat pad");
  organs.Toggle()->Click();
  EXPECT_EQ(Shown(),
            "Vessels: -Aorta | Organs: Left kidney Liver Right kidney"
            " | These are also relevant to the selected region: : Fat pad");
  EXPECT_EQ(Clipboard(),
            std::string("Vessels\r\nOrgans\r\n\tLeft kidney\r\n\tLiver\r\n\tRight kidney\r\n"
                        "These are also relevant to the selected region: \r\n\tFat pad\r\n") +
                kFooter);
  EXPECT_EQ(ReadFile(kCustomHeadingsFile),
            "<?xml version=\"1.0\" ?>\n<CustomHeaders>\n"
            "    <Header UID=\"0\" Enabled=\"1\" Order=\"200\" Text=\"These are also relevant to "
            "the selected region: \" />\n"
            "    <Header UID=\"1\" Enabled=\"1\" Order=\"100\" Text=\"Organs\" />\n"
            "    <Header UID=\"2\" Enabled=\"1\" Order=\"0\" Text=\"Vessels\" />\n"
            "</CustomHeaders>\n");
}

TEST_F(DiagnosticTextTest, MovesReorderTheHeadingsAndTheNextRebuildKeepsTheOrder) {
  const std::vector<CrossedStructure> regions = {
      Region(&liver_, 1, "liver"), Region(&aorta_, 1, "aorta"), Region(&vagus_, 1, "vagus")};
  body_.LoadForRegions(regions, kCustomHeadingsFile);
  const auto order = [&] {
    std::string names;
    for (const auto& heading : body_.Headings()) names += heading->Text() + " ";
    return names;
  };
  ASSERT_EQ(order(), "Nerves Organs Vessels ");
  const auto at = [&](std::size_t i) { return body_.Headings()[i].get(); };
  body_.MoveUp(at(0));
  EXPECT_EQ(order(), "Nerves Organs Vessels ");
  body_.MoveToBottom(at(0));
  EXPECT_EQ(order(), "Organs Vessels Nerves ");
  body_.MoveToTop(at(2));
  EXPECT_EQ(order(), "Nerves Organs Vessels ");
  body_.MoveDown(at(2));
  EXPECT_EQ(order(), "Nerves Organs Vessels ");
  at(0)->Down()->Click();  // the heading's own button
  EXPECT_EQ(order(), "Organs Nerves Vessels ");
  EXPECT_EQ(at(1)->GetTop(), 3 * at(0)->GetHeight());  // laid out again

  body_.ClearHeadings();
  HeadingSettings().clear();
  body_.LoadForRegions(regions, kCustomHeadingsFile);
  EXPECT_EQ(order(), "Organs Nerves Vessels ");
  // The defaults file is read over the current settings.
  WriteFile(kDefaultHeadingsFile,
            "<CustomHeaders><Header UID=\"2\" Enabled=\"1\" Order=\"-1\" Text=\"V\"/>"
            "</CustomHeaders>");
  body_.LoadForRegions(body_.Regions(), kDefaultHeadingsFile);
  EXPECT_EQ(order(), "Vessels Organs Nerves ");
}

// Headings that compared equal (two disabled groups) kept the order their regions came in, and
// that order went into CustomAoI.xml; now any order of the same regions writes the same file.
TEST_F(DiagnosticTextTest, TheCustomFileIsTheSameWhateverOrderTheRegionsCameIn) {
  WriteFile(kDefaultHeadingsFile,
            "<CustomHeaders><Header UID=\"1\" Enabled=\"1\" Order=\"0\" Text=\"Organs\"/>"
            "<Header UID=\"2\" Enabled=\"0\" Order=\"100\" Text=\"Vessels\"/>"
            "<Header UID=\"3\" Enabled=\"0\" Order=\"100\" Text=\"Nerves\"/></CustomHeaders>");
  std::vector<CrossedStructure> regions = Regions();
  regions.push_back(Region(&vagus_, 2, "vagus"));
  regions.push_back(Region(nullptr, 1, "fat pad", 78));
  std::mt19937 shuffle(41);
  std::string first_file;
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE(run);
    if (run == 1) std::reverse(regions.begin(), regions.end());
    if (run > 1) std::shuffle(regions.begin(), regions.end(), shuffle);
    HeadingSettings().clear();
    std::filesystem::remove(folder_ / kCustomHeadingsFile);
    body_.LoadForRegions(regions, kCustomHeadingsFile);
    EXPECT_EQ(
        Shown(),
        "Organs: Left kidney Liver Right kidney | Nerves (off): -Vagus | Vessels (off): -Aorta"
        " | These are also relevant to the selected region: : Fat pad");
    body_.MoveToTop(body_.Headings()[0].get());  // moves nothing, writes the file
    const std::string file = ReadFile(kCustomHeadingsFile);
    if (run == 0) first_file = file;
    EXPECT_EQ(file, first_file);
  }
  EXPECT_NE(first_file.find("<Header UID=\"3\" Enabled=\"0\" Order=\"100\" Text=\"Nerves\" />"),
            std::string::npos)
      << first_file;
}

TEST_F(DiagnosticTextTest, TabsShowOnlyTheirGroups) {
  ReportTab vessels{nullptr, "Vessels", "", false, {2, 3}};
  ReportTab empty{nullptr, "None", "", false, {}};
  body_.SetCurrentTab(&vessels);
  body_.LoadForRegions(Regions(), kCustomHeadingsFile);
  EXPECT_EQ(Shown(), "Vessels: Aorta | These are also relevant to the selected region: : Fat pad");
  body_.SetCurrentTab(&empty);
  body_.LoadForRegions(Regions(), kCustomHeadingsFile);
  EXPECT_EQ(Shown(), "These are also relevant to the selected region: : Fat pad");
  body_.LoadForRegions({Region(&liver_, 1, "liver")}, kCustomHeadingsFile);
  EXPECT_EQ(Shown(), "");
}

TEST_F(DiagnosticTextTest, ScrollBarsFollowTheContent) {
  Slider vertical(&root_, "VerticalScrollbar", 0, 300, 16, 400, false);
  Slider horizontal(&root_, "HorizontalScrollbar", 400, 0, 300, 18, true);
  body_.SetScrollBars(&vertical, &horizontal);
  body_.SetHeight(60);
  body_.SetWidth(600);  // wider than the widest heading
  std::vector<CrossedStructure> regions;
  for (int32_t i = 0; i < 10; ++i)
    regions.push_back(Region(nullptr, 1, "fat " + std::to_string(i), i + 1));
  body_.LoadForRegions(regions, kCustomHeadingsFile);
  vertical.SetPosition(0.5f);
  body_.Update();
  EXPECT_FALSE(vertical.IsHidden());
  EXPECT_TRUE(horizontal.IsHidden());
  EXPECT_EQ(body_.VerticalOffset(), (body_.ContentHeight() - 60) / 2);
  vertical.SetPosition(0.005f);
  EXPECT_EQ(body_.VerticalOffset(), 0);

  // A wheel turn towards the user scrolls five lines down, with Shift one line.
  MouseEventArgs wheel;
  wheel.x = 10, wheel.y = 10, wheel.wheel = -1;
  vertical.SetPosition(0.0f);
  body_.OnMouseWheel(wheel);
  EXPECT_TRUE(wheel.handled);
  EXPECT_NEAR(vertical.GetPosition(), 5.0f * ScopedMonoFonts::kLine / body_.ContentHeight(), 1e-5);
  wheel.handled = false;
  wheel.wheel = 1;
  body_.OnMouseWheel(wheel);
  body_.OnMouseWheel(wheel);
  EXPECT_EQ(vertical.GetPosition(), 0.0f);

  body_.SetHeight(2000);
  body_.Update();
  EXPECT_TRUE(vertical.IsHidden());
  EXPECT_EQ(body_.VerticalOffset(), 0);
}

TEST_F(DiagnosticTextTest, ClicksReachTheHeadingsWhereTheyAreDrawn) {
  body_.LoadForRegions({Region(&liver_, 1, "liver"), Region(&aorta_, 1, "aorta")},
                       kCustomHeadingsFile);
  // The second heading's toggle, in the body's parent space.
  DiagnosticHeading& vessels = *body_.Headings()[1];
  MouseEventArgs click;
  click.x = body_.GetLeft() + vessels.Toggle()->GetLeft() + 5;
  click.y = body_.GetTop() + vessels.GetTop() + 5;
  click.kind = MouseEventKind::LeftRelease;
  body_.OnLeftClick(click);
  EXPECT_TRUE(click.handled);
  EXPECT_FALSE(vessels.IsExpanded());
  EXPECT_EQ(Clipboard(), std::string("Organs\r\n\tLiver\r\n") + kFooter);
  // Unticking the liver's line through its check box.
  DiagnosticLink& liver = *body_.Headings()[0]->Links()[0];
  MouseEventArgs tick;
  tick.x = body_.GetLeft() + liver.GetLeft() + liver.Box()->GetLeft() + 3;
  tick.y = body_.GetTop() + body_.Headings()[0]->GetTop() + liver.GetTop() + 3;
  body_.OnLeftClick(tick);
  EXPECT_FALSE(liver.IsEnabled());
  EXPECT_EQ(body_.ReportText(), "Organs\r\n");
}

}  // namespace
