// The text viewer form drawn under Xvfb with a page of every element: the text run in white, the
// structure link in light blue (white once hovered through the dispatcher), the rule as a white
// line across its box, and a picture from the base folder in its own colour; the Back button takes
// a click. Screenshot: text_viewer_form.png next to the test output.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "atlasviews/Scene.h"
#include "atlas/ObjectStateRegistry.h"
#include "core/FileHelpers.h"
#include "gui/InputDispatch.h"
#include "gui/PictureButton.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "tools/ElementLink.h"
#include "tools/HTMLForm.h"
#include "tools/TextControl.h"
#include "tools/TextPageElements.h"

namespace text_viewer_render_test {

namespace {

// Each test puts markup or a structure number into a real form, runs a frame, and then checks the
// form's state or reads pixels back. The form finds its picture through a temporary base folder
// that the fixture fills before the form exists. Page elements are fetched by index from the
// page's content, and their nested positions are added up into window rectangles that say where to
// probe.
const std::string kOutputFolder = TestOutputFolder();
constexpr ColorRGBA kWhite{255, 255, 255, 255};
constexpr ColorRGBA kLinkBlue{128, 128, 255, 255};
constexpr ColorRGBA kRed{255, 0, 0, 255};

class TextViewerRender : public GLTestFixture {
 protected:
  // The fonts and the form are optionals so that they are built after the base fixture's SetUp and
  // destroyed before its TearDown. If the picture cannot be written, the assertion leaves form_
  // empty, and resetting it later does no harm.
  void SetUp() override {
    GLTestFixture::SetUp();
    fonts_.emplace();
    std::vector<uint8_t> pixels;
    // 40 x 20 opaque red pixels of four bytes each, so a row is 160 bytes, the stride passed to
    // the PNG writer, which returns 0 on failure.
    for (int i = 0; i < 40 * 20; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
    std::filesystem::create_directories(base_.Path() + "/Pictures");
    ASSERT_NE(stbi_write_png((base_.Path() + "/Pictures/red.png").c_str(), 40, 20, 4, pixels.data(),
                             40 * 4),
              0);
    form_.emplace(&root_, "HTMLForm", 5, 5, 300, 230, true);
    form_->SetScene(&scene_);
  }
  void TearDown() override {
    form_.reset();
    // States live in a shared registry, so they are cleared here to keep one test's structures out
    // of the next.
    ObjectStateRegistry::Reset();
    fonts_.reset();
    GLTestFixture::TearDown();
  }
  void Frame() {
    root_.Update();
    RenderFrame([&] { root_.Render(); });
  }
  // Window rectangle of a page element.
  struct Box {
    // Corners are inclusive: an element 10 wide at x 20 has x1 = 29.
    int x0, y0, x1, y1;
  };
  Box WindowBox(Control& element) {
    TextControl& page = form_->Page();
    const int x = form_->GetLeft() + page.GetLeft() + element.GetLeft();
    const int y = form_->GetTop() + page.GetTop() + element.GetTop();
    return {x, y, x + element.GetWidth() - 1, y + element.GetHeight() - 1};
  }

  std::optional<ScopedMonoFonts> fonts_;
  ScopedFakeSpeech speech_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
  // Declared before inBase_, which takes its path, and before form_, so the folder outlives both.
  TempFolder base_;
  ScopedBaseFolder inBase_{base_.Path()};
  Scene scene_;
  std::optional<HTMLForm> form_;
};

TEST_F(TextViewerRender, DrawsEveryElementOfAPage) {
  form_->ShowText("Words\n<{1000, Liver}>\n<HR>\n<([Pictures/red.png])>", "");
  Frame();
  TextControl& page = form_->Page();
  // The four elements sit at the even indices 0, 2, 4 and 6, so the count is checked before
  // indexing.
  ASSERT_EQ(page.Content().Items().size(), 8u);
  auto* words = dynamic_cast<TextInfo*>(page.Content().Items()[0].first);
  auto* link = dynamic_cast<ElementLink*>(page.Content().Items()[2].first);
  auto* rule = dynamic_cast<HR*>(page.Content().Items()[4].first);
  auto* picture = dynamic_cast<PictureInfo*>(page.Content().Items()[6].first);
  ASSERT_TRUE(words && link && rule && picture);
  EXPECT_EQ(picture->Path(), BaseFolder() + "/Pictures/red.png");

  const Box text = WindowBox(*words);
  EXPECT_TRUE(AnyPixelIs(text.x0, text.y0, text.x0 + 60, text.y1, kWhite, 8));
  const Box linked = WindowBox(*link);
  EXPECT_TRUE(AnyPixelIs(linked.x0, linked.y0, linked.x0 + 120, linked.y1, kLinkBlue, 8));
  // No white before the hover means that white found here later can only come from the hover.
  EXPECT_FALSE(AnyPixelIs(linked.x0, linked.y0, linked.x0 + 120, linked.y1, kWhite, 8));
  const Box line = WindowBox(*rule);
  // With y0 = 100 and y1 = 119 the middle is 110, and rows 109 and 110 are probed. Probing near
  // both ends shows that the line crosses the box.
  const int middle = (line.y0 + line.y1 + 1) / 2;
  EXPECT_TRUE(AnyPixelIs(line.x0 + 20, middle - 1, line.x0 + 20, middle, kWhite, 8));
  EXPECT_TRUE(AnyPixelIs(line.x1 - 20, middle - 1, line.x1 - 20, middle, kWhite, 8));
  const Box shown = WindowBox(*picture);
  EXPECT_TRUE(PixelIs((shown.x0 + shown.x1) / 2, (shown.y0 + shown.y1) / 2, kRed, 8));
  EXPECT_TRUE(SaveFrame(kOutputFolder + "/text_viewer_form.png"));

  // Hovered through the dispatcher, the link turns white.
  SetHoverControl(link);
  Frame();
  EXPECT_TRUE(AnyPixelIs(linked.x0, linked.y0, linked.x0 + 120, linked.y1, kWhite, 8));
  // Drops the hover before TearDown destroys the form.
  SetHoverControl(nullptr);
}

TEST_F(TextViewerRender, BackReturnsToTheEarlierPage) {
  form_->NavigateTo(1000);
  form_->NavigateTo(1001);
  Frame();
  PictureButton& back = form_->BackButton();
  EXPECT_FALSE(back.IsHidden());
  back.Click();
  // Back steps from index 1 to index 0 of the history.
  EXPECT_EQ(form_->Page().CurrentUid(), 1000);
  EXPECT_EQ(form_->HistoryIndex(), 0);
  Frame();
}

}  // namespace

}  // namespace text_viewer_render_test
