// The info panel drawn under Xvfb with the demo atlas's hierarchy of body area 5 (the generator's
// table): the tree lines, a shown structure's name in its colour with the rows above it opened,
// and a click that opens a region. The frame is kept as InfoPanelRender.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "atlas/ObjectStateRegistry.h"
#include "atlasgen/InfoTableWriter.h"
#include "gui/ScopedFakeSpeech.h"
#include "gui/ScopedMonoFonts.h"
#include "support/GLTestFixture.h"
#include "support/ScopedBaseFolder.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "support/TestOutputFolder.h"
#include "tools/InfoControl.h"
#include "tools/InfoForm.h"

namespace {

constexpr ColorRGBA kTreeLine{4, 231, 56, 255};
constexpr ColorRGBA kShownRed{255, 0, 0, 255};

class InfoPanelRender : public GLTestFixture {
 protected:
  InfoPanelRender() {
    atlasgen::WriteInfoTable(base_ / "Viewer/Zodu/pallisform5.tss", atlasgen::DemoHierarchy(300));
  }
  void SetUp() override {
    GLTestFixture::SetUp();
    font_.emplace();
  }
  ~InfoPanelRender() override { ObjectStateRegistry::Reset(); }

  void Draw() {
    root_.Update();
    RenderFrame([&] { root_.Render(); });
  }

  // Where the frame is kept; the base folder is the working folder meanwhile.
  const std::string workingFolder_ = TestOutputFolder();
  TempFolder base_;
  ScopedBaseFolder inBase_{base_.Path()};
  std::optional<ScopedMonoFonts> font_;
  ScopedFakeSpeech speech_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
};

TEST_F(InfoPanelRender, DrawsTheHierarchyWithTheShownStructureInItsColour) {
  InfoForm panel(&root_, "InfoForm", 0, 0, kWidth, kHeight);
  root_.AddChild(&panel);
  panel.SetBodyArea(5);
  panel.Show();
  ObjectState* shown = ObjectStateRegistry::GetOrCreate(5000003);  // "Structure 3", in Group 0-9
  shown->Color = {255, 0, 0, 255};
  SetObjectVisibility(shown, true, true, true, false);
  panel.InfoList()->CurrentRoot()->ExpandToShown(5000003);
  Draw();
  const bool saved = SaveFrame(workingFolder_ + "/InfoPanelRender.png");
  EXPECT_TRUE(saved);

  InfoControl& list = *panel.InfoList();
  const int x0 = list.ScreenLeft(), x1 = x0 + list.GetWidth() - 1;
  const int y0 = kHeight - list.ScreenTopGL(), y1 = y0 + list.GetHeight() - 1;
  EXPECT_TRUE(AnyPixelIs(x0, y0, x1, y1, kTreeLine));
  // Rows: Region 0-49, Group 0-9, Structure 0 .. Structure 3: the fifth row (from y 4 within it).
  const int row = ScopedMonoFonts::kLine + 4;
  EXPECT_TRUE(AnyPixelIs(x0 + 60, y0 + 5 * row + 2, x1, y0 + 6 * row - 2, kShownRed));
  EXPECT_FALSE(AnyPixelIs(x0 + 60, y0, x1, y0 + 5 * row - 2, kShownRed))
      << "the rows above are not red";

  // A click on "Group 0-9" (the second row) closes it: its ten structures leave the list.
  const int32_t before = list.TotalRows();
  MouseEventArgs click;
  click.x = list.GetLeft() + 100;
  click.y = list.GetTop() + row + 5;
  list.OnLeftClick(click);
  Draw();
  EXPECT_FALSE(list.CurrentRoot()->Rows()[0]->Rows()[0]->Expanded());
  EXPECT_EQ(list.TotalRows(), before - 10);
  EXPECT_FALSE(AnyPixelIs(x0, y0, x1, y1, kShownRed)) << "the shown structure's row is closed away";
}

}  // namespace
