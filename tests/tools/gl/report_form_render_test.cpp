// The report form drawn under Xvfb for regions of the generated atlas's body area 5: one heading
// per diagnostic group in white with its lines in light blue beneath, the regions without a record
// under the last heading; a tab button then leaves only its group's heading (and the last one),
// and the clipboard holds the report of what is shown. Lines wider than the form wrap within it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "atlas/DiagnosticInformation.h"
#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/AtlasWriter.h"
#include "gui/CheckBox.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToggleButton.h"
#include "gui/UpButton.h"
#include "platform/Clipboard.h"
#include "support/GLTestFixture.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "tools/DiagnosticForm.h"
#include "tools/DiagnosticHeading.h"
#include "tools/DiagnosticLink.h"
#include "tools/DiagnosticText.h"
#include "tools/HeadingSettings.h"

namespace report_form_render_test {

namespace {

// The folder the test program started in (the base folder moves the working folder away).
const std::string kOutputFolder = TestOutputFolder();
constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr ColorRGBA kLinkBlue{128, 128, 255, 255};

class ReportFormRender : public GLTestFixture {
 protected:
  void SetUp() override {
    GLTestFixture::SetUp();
    font_.emplace();
    atlasgen::WriteAtlas(base_.Path(), atlasgen::Geometry{}, 20);
    std::filesystem::create_directories(base_.Path() + "/Viewer/Zodu");
    std::ofstream(base_.Path() + "/Viewer/Zodu/DiagnosticTabs.xml")
        << "<Tabs><Tab Name=\"Vessels\" Tooltip=\"Vessels only\"><Header UID=\"2\"/></Tab></Tabs>";
    folder_.emplace(base_.Path());
    LoadDiagnosticInformation();
    ASSERT_EQ(DiagnosticInformation().groups.size(), 2u);
  }
  void TearDown() override {
    form_.reset();
    folder_.reset();
    HeadingSettings().clear();
    DiagnosticInformation() = DiagnosticTables();
    ObjectStateRegistry::Reset();
    GLTestFixture::TearDown();
  }
  // Regions of three structures with records (groups 1, 2, 1) and one without.
  static std::vector<CrossedStructure> Regions() {
    std::vector<CrossedStructure> regions;
    for (int32_t uid : {5000000, 5000007, 5000014}) {
      const DiagnosticEntry* entry = FindDiagnosticEntry(uid);
      regions.push_back({uid, ObjectStateRegistry::GetOrCreate(uid), entry, 3,
                         entry != nullptr ? entry->Name : ""});
    }
    regions.push_back(
        {5000001, ObjectStateRegistry::GetOrCreate(5000001), nullptr, 1, "structure 1"});
    return regions;
  }
  void Frame(const std::string& step) {
    root_.Update();
    RenderFrame([&] { root_.Render(); });
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    SaveFrame(kOutputFolder + "/" + info->test_suite_name() + "." + info->name() + "." + step +
              ".png");
  }
  // Whether the text of a heading (or, with a link, of that link) is drawn in the colour.
  ::testing::AssertionResult TextDrawnIn(DiagnosticHeading& heading, DiagnosticLink* link,
                                         ColorRGBA color) const {
    DiagnosticText& body = *form_->Body();
    const int line_top =
        form_->GetTop() + body.GetTop() + heading.GetTop() + (link != nullptr ? link->GetTop() : 0);
    const int text_left =
        form_->GetLeft() + body.GetLeft() +
        (link != nullptr ? link->Box()->Right() + 28 : heading.Up()->Right() + 10);
    return AnyPixelIs(text_left, line_top + 2, std::min(text_left + 60, kWidth - 1), line_top + 16,
                      color, 8);
  }

  std::optional<ScopedMonoFonts> font_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  TempFolder base_;
  std::optional<ScopedBaseFolder> folder_;
  platform::ScopedFakeClipboard clipboard_;
  std::unique_ptr<DiagnosticForm> form_;
};

TEST_F(ReportFormRender, DrawsHeadingsWithTheirLinesAndFiltersThemByTab) {
  form_ = std::make_unique<DiagnosticForm>(&root_, "DiagnosticForm", 0, 0, kWidth, kHeight, true);
  form_->ShowForRegions(Regions());
  const auto& headings = form_->Body()->Headings();
  ASSERT_EQ(headings.size(), 3u);
  EXPECT_EQ(headings[0]->Text(), "Organs");
  EXPECT_EQ(headings[1]->Text(), "Vessels");
  ASSERT_EQ(headings[0]->Links().size(), 2u);
  Frame("all");
  EXPECT_TRUE(TextDrawnIn(*headings[0], nullptr, kWhite));
  EXPECT_TRUE(TextDrawnIn(*headings[0], headings[0]->Links()[0].get(), kLinkBlue));
  EXPECT_FALSE(TextDrawnIn(*headings[0], headings[0]->Links()[0].get(), kWhite));
  EXPECT_TRUE(TextDrawnIn(*headings[1], nullptr, kWhite));
  EXPECT_EQ(clipboard_.Content().value_or(""),
            "Organs\r\n\tFinding 0\r\n\tFinding 14\r\nVessels\r\n\tFinding 7\r\n"
            "These are also relevant to the selected region: \r\n\tStructure 1\r\n\r\n"
            "\tVexa, by Tarvello Information Systems");

  // The "Vessels" tab: its heading comes first, and the organs' lines are gone from the frame.
  const int32_t organs_top = headings[0]->GetTop();
  form_->Tabs()[1].button->Click();
  ASSERT_EQ(headings.size(), 2u);
  EXPECT_EQ(headings[0]->Text(), "Vessels");
  EXPECT_EQ(headings[0]->GetTop(), organs_top);
  Frame("vessels");
  EXPECT_TRUE(TextDrawnIn(*headings[0], headings[0]->Links()[0].get(), kLinkBlue));
  EXPECT_TRUE(form_->Tabs()[1].button->IsChecked());
  EXPECT_FALSE(form_->Tabs()[0].button->IsChecked());
  EXPECT_EQ(clipboard_.Content().value_or(""),
            "Vessels\r\n\tFinding 7\r\n"
            "These are also relevant to the selected region: \r\n\tStructure 1\r\n\r\n"
            "\tVexa, by Tarvello Information Systems");
}

// The demo's report cut its lines at the form's right edge ("...right upper lob", "...selected
// regi"), readable only by scrolling sideways. Now every line wraps within the body: nothing is
// wider than the body, the continued rows are drawn in the line's colour, the horizontal bar is not
// needed, and the report text still holds each line whole.
TEST_F(ReportFormRender, LongLinesWrapWithinTheFormAndTheReportKeepsThemWhole) {
  const std::string nodule = "Solid nodule of 20 mm in the right upper lobe";
  const std::string lung = "Right lung: clear apart from the nodule";
  form_ = std::make_unique<DiagnosticForm>(&root_, "DiagnosticForm", 0, 0, kWidth, kHeight, true);
  form_->ShowForRegions({{5000001, ObjectStateRegistry::GetOrCreate(5000001), nullptr, 1, nodule},
                         {5000002, ObjectStateRegistry::GetOrCreate(5000002), nullptr, 1, lung}});
  Frame("wrapped");
  DiagnosticText& body = *form_->Body();
  ASSERT_EQ(body.Headings().size(), 1u);
  DiagnosticHeading& heading = *body.Headings()[0];
  ASSERT_EQ(heading.Links().size(), 2u);
  DiagnosticLink& first = *heading.Links()[0];
  EXPECT_EQ(first.Text(), lung);
  EXPECT_LE(body.ContentWidth(), body.GetWidth());
  EXPECT_TRUE(form_->HorizontalBar()->IsHidden());

  // The heading's second row is its own text, white, where its first line used to start.
  const int32_t row = heading.Toggle()->GetHeight();
  const int body_left = form_->GetLeft() + body.GetLeft();
  const int heading_top = form_->GetTop() + body.GetTop() + heading.GetTop();
  const int heading_text = body_left + heading.Up()->Right() + 10;
  EXPECT_TRUE(AnyPixelIs(heading_text, heading_top + row + 2, heading_text + 40,
                         heading_top + row + 16, kWhite, 8));
  // The link's second row holds the rest of its text in light blue, and the next link starts
  // below it.
  const int link_top = heading_top + first.GetTop();
  const int link_text = body_left + first.Box()->Right() + 28;
  EXPECT_TRUE(
      AnyPixelIs(link_text, link_top + row + 2, link_text + 40, link_top + row + 16, kLinkBlue, 8));
  EXPECT_GE(heading.Links()[1]->GetTop(), first.GetTop() + 2 * row);

  EXPECT_EQ(clipboard_.Content().value_or(""),
            "These are also relevant to the selected region: \r\n\t" + lung + "\r\n\t" + nodule +
                "\r\n\r\n\tVexa, by Tarvello Information Systems");
}

}  // namespace

}  // namespace report_form_render_test
