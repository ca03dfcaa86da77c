// Picture controls: the fit of a picture into the bounds, taking a loaded picture's size, the
// size answers, and a file that does not decode.
#include <gtest/gtest.h>

#include <string>

#include "core/ProgramResources.h"
#include "gui/CursorShape.h"
#include "gui/PictureControl.h"
#include "support/FakeCursorSink.h"
#include "support/ScopedGuiState.h"
#include "support/ScriptedInput.h"
#include "support/TempFolder.h"

namespace {

TEST(PictureFit, KeepsTheAspectAndCentresAlongTheFreeAxis) {
  struct Case {
    int width, height, pictureWidth, pictureHeight;
    PictureFit fit;  // x, y, width, height
  };
  // The tighter axis sets the scale for both: 200 x 200 in 100 x 50 allows 0.5 across but 0.25
  // down, so it becomes 50 x 50 with (100 - 50) / 2 = 25 left at each side. Small pictures are
  // enlarged too, as the 30 x 10 row shows.
  const Case cases[] = {
      {100, 50, 200, 200, {25, 0, 50, 50}},
      {50, 100, 200, 200, {0, 25, 50, 50}},
      {32, 32, 32, 32, {0, 0, 32, 32}},
      {100, 50, 30, 10, {0, 8, 100, 33}},    // 33.33 truncated; |33 - 50| / 2 = 8
      {100, 50, 0, 0, {0, 0, 100, 50}},      // no picture: the control's size
  };
  for (const Case& c : cases) {
    const PictureFit fit = FitPicture(c.width, c.height, c.pictureWidth, c.pictureHeight);
    EXPECT_EQ(fit.x, c.fit.x) << c.width << "x" << c.height << " with " << c.pictureWidth << "x" << c.pictureHeight;
    EXPECT_EQ(fit.y, c.fit.y);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
  }
}

TEST(PictureControl, TakesTheSizeOfALoadedPictureAndKeepsItsOwnOnAFailure) {
  TempFolder folder;
  const ProgramResource* icon = FindProgramResource("RCDATA", 179);  // a 32 x 32 PNG
  ASSERT_NE(icon, nullptr);
  // The explicit size matters: PNG data contains zero bytes, and a string built from the pointer
  // alone would end at the first one.
  folder.WriteFile("icon.png", std::string(reinterpret_cast<const char*>(icon->data), icon->size));
  folder.WriteFile("broken.png", "not a picture");

  PictureControl control(nullptr, "Picture", 0, 0, 100, 50);
  control.SetPicture(folder / "icon.png");
  EXPECT_EQ(control.GetWidth(), 32);
  EXPECT_EQ(control.GetHeight(), 32);
  EXPECT_EQ(control.WidthAtLeast(10), 32);
  EXPECT_EQ(control.WidthAtLeast(80), 80);
  // Narrower than the 32 pixel picture, to show that the minimum follows the control's current
  // width and not the picture's.
  control.SetWidth(20);
  EXPECT_EQ(control.MinimumWidth(), 20);
  EXPECT_EQ(control.MinimumHeight(), 32);

  // The failed load still replaces the path and drops the old picture, but the size stays at the
  // current 20 x 32 and does not return to the constructor's 100 x 50.
  control.SetPicture(folder / "broken.png");
  EXPECT_EQ(control.Path(), folder / "broken.png");
  EXPECT_EQ(control.GetWidth(), 20);
  EXPECT_EQ(control.GetHeight(), 32);
  EXPECT_EQ(control.Picture().ImageWidth(), 0);  // empty
}

TEST(PictureControl, ShowsTheCrossHairOverIt) {
  Control root(nullptr, "Root", 0, 0, 400, 300);
  ScopedGuiState gui(&root, 400, 300);
  auto* picture = new PictureControl(&root, "Picture", 50, 50, 100, 100);
  root.AddChild(picture);
  // Has to exist before the pointer moves, since the cursor is read back from it afterwards.
  FakeCursorSink cursors;
  ScriptedInput input;
  // The picture spans 50 to 150 on both axes, so this is its centre.
  input.MoveTo(100, 100);
  EXPECT_EQ(cursors.Last(), kCrossCursor);
  delete picture;
}

}  // namespace
