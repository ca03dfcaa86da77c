// The document's draw pass read back from the frame: the highlighted structure's name beside the
// pointer (only with the scene's "DrawName" switch), and the notice in the lower-left corner.
#include <gtest/gtest.h>

#include "gui/InputDispatch.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/ToolkitContext.h"
#include "support/GLTestFixture.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "viewer/shell/GLDocument.h"
#include "atlasviews/Scene.h"

namespace {

constexpr ColorRGBA kBlack{0, 0, 0, 255};

class SceneWithSettings : public Scene {
 public:
  SceneWithSettings() { drawSettings = std::make_shared<CurrentDrawSettings>(); }
  CurrentDrawSettings& Settings() { return *drawSettings; }
};

class DocumentRenderTest : public GLTestFixture {
 protected:
  DocumentRenderTest() : gui_(nullptr, kWidth, kHeight) {
    document_ = std::make_unique<GLDocument>();
    Toolkit().Window.DocumentRoot = document_.get();
    document_->ReplaceScene(std::move(made_));
  }
  ~DocumentRenderTest() override {
    document_.reset();
  }
  // Lit pixels of the rectangle [x0, x1) x [y0, y1).
  int Lit(int x0, int y0, int x1, int y1) const {
    int lit = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) lit += !PixelIs(x, y, kBlack, 10);
    return lit;
  }

  TempFolder base_;
  ScopedBaseFolder in_base_{base_.Path()};
  ScopedMonoFonts fonts_;
  ScopedGuiState gui_;
  std::unique_ptr<SceneWithSettings> made_ = std::make_unique<SceneWithSettings>();
  SceneWithSettings& scene = *made_;  // owned by the document once it is handed in
  std::unique_ptr<GLDocument> document_;
};

}  // namespace

TEST_F(DocumentRenderTest, TheHighlightedNameFollowsThePointerWithDrawNameOn) {
  Toolkit().Input.current.x = 100;
  Toolkit().Input.current.y = 100;
  document_->highlightedName = "Liver";
  const int line = ScopedMonoFonts::kLine;
  // The name's box starts one line right of and one line above the pointer.
  const auto name_pixels = [&] { return Lit(100 + line, 100 - line, 100 + line + 5 * 8, 100); };

  RenderFrame([&] { document_->Render(); });
  EXPECT_GT(name_pixels(), 20);
  EXPECT_EQ(Lit(0, 0, 100, 60), 0) << "nothing elsewhere up there";

  scene.Settings().DrawName = false;
  RenderFrame([&] { document_->Render(); });
  EXPECT_EQ(name_pixels(), 0);

  scene.Settings().DrawName = true;
  document_->highlightedName.clear();
  RenderFrame([&] { document_->Render(); });
  EXPECT_EQ(name_pixels(), 0);
}

TEST_F(DocumentRenderTest, TheNoticeStandsInTheLowerLeftCornerInGrey) {
  RenderFrame([&] { document_->Render(); });
  // "(c) Tarvello" at x 5, y height - 25: grey 128 at alpha 128 over black.
  EXPECT_GT(Lit(5, kHeight - 25, 5 + 10 * 8, kHeight - 25 + ScopedMonoFonts::kLine), 20);
  EXPECT_TRUE(AnyPixelIs(5, kHeight - 25, 5 + 10 * 8, kHeight - 7, {64, 64, 64, 255}, 12));
  EXPECT_EQ(Lit(100, 0, kWidth, kHeight - 30), 0);
}

// With the text viewer open over the scene, hovering its structure link named the structure with
// a label drawn over the viewer's text; and a name of blanks gave an empty black box at the
// pointer. Now the label is drawn only while the pointer is over the scene, and only when there is
// a name to read.
TEST_F(DocumentRenderTest, TheNameLabelsOnlyTheSceneAndIsNeverAnEmptyBox) {
  constexpr ColorRGBA kGrey{90, 90, 90, 255};
  Toolkit().Input.current.x = 100;
  Toolkit().Input.current.y = 100;
  const int line = ScopedMonoFonts::kLine;
  // Pixels of the label's place that differ from the grey background: its box or its text.
  const auto label_pixels = [&] {
    int drawn = 0;
    for (int y = 100 - line; y < 100; ++y)
      for (int x = 100 + line - 2; x < 100 + line + 10 * 8; ++x) drawn += !PixelIs(x, y, kGrey, 10);
    return drawn;
  };
  // A form over the pointer and the label's place, drawing nothing of its own.
  Control form(nullptr, "HTMLForm", 50, 50, 200, 100);
  document_->AddChild(&form);
  const struct {
    std::string name;
    bool over_form;
    bool drawn;
  } cases[] = {
      {"Right lung", false, true},
      {"Right lung", true, false},
      {"   ", false, false},
      {"\t", false, false},
  };
  for (const auto& c : cases) {
    document_->highlightedName = c.name;
    if (c.over_form) form.Show(); else form.Hide();
    RenderFrame([&] { document_->Render(); }, kGrey);
    EXPECT_EQ(label_pixels() > 20, c.drawn) << "'" << c.name << "' over a form: " << c.over_form;
  }
  document_->RemoveChild(&form);
}
