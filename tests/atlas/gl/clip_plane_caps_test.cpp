// The clip-plane caps on llvmpipe: a cut cube closed by a cap whose colours continue the cube's,
// the uncut cube when no plane is on, and the form's preview. The preview's frame is kept as
// clip_preview.png.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "atlasviews/ClipPlaneCaps.h"
#include "atlasviews/ClipPlaneForm.h"
#include "atlasviews/ClipPlaneSettings.h"
#include "atlasviews/ClipPreview.h"
#include "atlasviews/Scene.h"
#include "gui/CheckBox.h"
#include "gui/GLNesting.h"
#include "support/GLTestFixture.h"

namespace {

// The unit cube, counter-clockwise from outside, each corner coloured by its coordinates.
void DrawColourCube() {
  static constexpr int kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  glBegin(GL_QUADS);
  for (const auto& face : kFaces) {
    for (int corner : face) {
      const float x = corner & 1, y = (corner >> 1) & 1, z = (corner >> 2) & 1;
      glColor3f(x, y, z);
      glVertex3f(x, y, z);
    }
  }
  glEnd();
}

class ClipPlaneCapsTest : public GLTestFixture {
 protected:
  ClipPlaneRecordSet records_{};
  // Cube coordinates (x, y) to window pixels: 200 pixels a unit, y up, seen from +z.
  static int WindowX(double x) { return static_cast<int>(60 + 200 * x); }
  static int WindowY(double y) { return static_cast<int>(220 - 200 * y); }
  // The cube under that mapping, cut by the records.
  bool DrawCutCube() {
    bool cut = false;
    RenderFrame([&] {
      GL::PushMatrix();
      glTranslated(60, 220, 0);
      glScaled(200, -200, 200);
      cut = DrawCappedByClipPlanes(records_, DrawColourCube);
      GL::PopMatrix();
    });
    return cut;
  }
};

TEST_F(ClipPlaneCapsTest, TheCutIsClosedByACapColouredLikeTheCube) {
  ClipPlaneRecord& zBelow = records_[4];
  zBelow.plane.number = 4;
  SetCapQuad(CutCorners(2, 0, 0.5f), zBelow);  // keeps z <= 0.5: the front face z = 1 is cut away
  zBelow.enabled = true;
  ASSERT_TRUE(DrawCutCube());
  // Inside the cut the cap shows (x, y, 0.5) as its colour.
  EXPECT_TRUE(PixelIs(WindowX(0.5), WindowY(0.5), {128, 128, 128, 255}, 4));
  EXPECT_TRUE(PixelIs(WindowX(0.25), WindowY(0.75), {64, 191, 128, 255}, 4));
  EXPECT_TRUE(PixelIs(WindowX(0.8), WindowY(0.1), {204, 26, 128, 255}, 4));
  EXPECT_TRUE(PixelIs(WindowX(1.2), WindowY(0.5), {0, 0, 0, 255})) << "outside the cube";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ClipPlaneCapsTest, WithoutAnEnabledPlaneTheCallerDrawsTheWholeCube) {
  records_[0].plane.number = 0;
  SetCapQuad(CutCorners(0, 0, 0.5f), records_[0]);  // computed but switched off
  EXPECT_FALSE(DrawCutCube());
  RenderFrame([&] {
    GL::PushMatrix();
    glTranslated(60, 220, 0);
    glScaled(200, -200, 200);
    glEnable(GL_DEPTH_TEST);
    DrawColourCube();
    glDisable(GL_DEPTH_TEST);
    GL::PopMatrix();
  });
  EXPECT_TRUE(PixelIs(WindowX(0.5), WindowY(0.5), {128, 128, 255, 255}, 4)) << "the face z = 1";
}

TEST_F(ClipPlaneCapsTest, ThePreviewShowsTheCapOnlyWhileAPlaneIsOn) {
  Scene scene;
  ClipPlaneForm form(nullptr, "ClipPlaneForm", 0, 0, 300, 100);
  form.SetScene(&scene);
  form.Show();
  ClipPreview& preview = form.Preview();
  // Pixels of the preview whose red is the cap's: the cap across x = 0.5 is all red 128.
  const auto capPixels = [&] {
    int count = 0;
    const int top = kHeight - preview.ScreenTopGL();
    for (int y = top; y < top + preview.GetHeight(); ++y)
      for (int x = preview.ScreenLeft(); x < preview.ScreenRight(); ++x) {
        const ColorRGBA p = PixelAt(x, y);
        if (p.r >= 126 && p.r <= 130 && (p.g > 20 || p.b > 20)) ++count;
      }
    return count;
  };
  form.Update();
  RenderFrame([&] { form.Render(); });
  const int plain = capPixels();

  // The preview's camera looks at the face x = 0; row 0 keeps x >= 0.5, so the cap faces it.
  ClipPlaneSetting& row = form.List().Row(0);
  row.EnabledBox().SetFlag(true);
  row.OnChildActivated(&row.EnabledBox());
  form.Update();
  RenderFrame([&] { form.Render(); });
  const int cut = capPixels();
  EXPECT_TRUE(SaveFrame("clip_preview.png"));
  EXPECT_GT(cut, 4 * plain + 200) << "plain " << plain << ", cut " << cut;
}

}  // namespace
