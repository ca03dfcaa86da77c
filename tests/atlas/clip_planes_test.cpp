// The clip-plane tool without GL: the plane equations of the six rows, the one-plane-at-a-time
// rule of the list, the slider hidden while its plane is off, the form hidden without shaders, and
// the form's saved state (a saved scene opens cut by its plane), and a drag on the preview turning
// the scene.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include <tinyxml.h>

#include "KeyScene.h"
#include "atlasviews/ClipPlaneForm.h"
#include "atlasviews/ClipPlaneRecord.h"
#include "atlasviews/ClipPlaneSettings.h"
#include "atlasviews/ClipPreview.h"
#include "gui/CheckBox.h"
#include "gui/MouseEventArgs.h"
#include "gui/Slider.h"
#include "support/ScopedGuiState.h"
#include "support/TempFolder.h"
#include "volume/Shader.h"

namespace {

// What a click on the row's check box does: the box flips its flag and reports to the row.
void ClickEnabled(ClipPlaneSetting& row) {
  row.EnabledBox().SetFlag(!row.EnabledBox().Flag());
  row.OnChildActivated(&row.EnabledBox());
}

// Whether the plane keeps the point.
bool Keeps(const PlaneEquation& plane, double x, double y, double z) {
  return plane[0] * x + plane[1] * y + plane[2] * z + plane[3] >= -1e-6;
}

class ClipPlaneFormTest : public ::testing::Test {
 protected:
  void SetUp() override { form.SetScene(&scene); }
  ClipPlaneRecordSet& Records() { return scene.Views().clipPlanes; }

  ScopedGuiState gui;
  Scene scene;
  ClipPlaneForm form{nullptr, "ClipPlaneForm", 0, 0, 500, 100};
  ClipPlaneSettings& list = form.List();
};

TEST(ClipPlaneEquations, RowsAtHalfGiveTheAxisPlanesInBothOrientations) {
  struct Case {
    int axis, side;
    PlaneEquation plane;
  };
  const Case cases[] = {
      // Side 0 keeps the upper half of x but the lower half of y and z: the corner table says so.
      {0, 0, {1, 0, 0, -0.5}}, {0, 1, {-1, 0, 0, 0.5}}, {1, 0, {0, -1, 0, 0.5}},
      {1, 1, {0, 1, 0, -0.5}}, {2, 0, {0, 0, -1, 0.5}}, {2, 1, {0, 0, 1, -0.5}},
  };
  for (const Case& c : cases) {
    ClipPlaneRecord record;
    SetCapQuad(CutCorners(c.axis, c.side, 0.5f), record);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(record.plane.equation[i], c.plane[i], 1e-6)
          << "axis " << c.axis << " side " << c.side;
      EXPECT_NEAR(record.opposite[i], -c.plane[i], 1e-6) << "axis " << c.axis << " side " << c.side;
    }
  }
}

TEST(ClipPlaneEquations, FractionsZeroAndOneKeepTheWholeBoxOrOneFace) {
  // axis x: side 0 keeps x >= f, side 1 keeps x <= f.
  struct Case {
    int side;
    float fraction;
    bool keepsOrigin, keepsFarCorner, keepsMiddle;
  };
  const Case cases[] = {
      {0, 0.0f, true, true, true},
      {0, 1.0f, false, true, false},
      {1, 0.0f, true, false, false},
      {1, 1.0f, true, true, true},
  };
  for (const Case& c : cases) {
    ClipPlaneRecord record;
    SetCapQuad(CutCorners(0, c.side, c.fraction), record);
    const PlaneEquation& p = record.plane.equation;
    EXPECT_EQ(Keeps(p, 0, 0.3, 0.7), c.keepsOrigin) << c.side << " at " << c.fraction;
    EXPECT_EQ(Keeps(p, 1, 0.3, 0.7), c.keepsFarCorner) << c.side << " at " << c.fraction;
    EXPECT_EQ(Keeps(p, 0.5, 0.3, 0.7), c.keepsMiddle) << c.side << " at " << c.fraction;
  }
}

TEST(ClipPlaneEquations, PointsOnOneLineGiveThePlaneThatKeepsEverything) {
  const PlaneEquation keepAll{0, 0, 0, 1};
  EXPECT_EQ(PlaneFromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), keepAll);
  EXPECT_EQ(PlaneFromPoints({0, 0, 0}, {0, 0, 0}, {0, 0, 0}), keepAll);
  EXPECT_EQ(CutCorners(3, 0, 0.5f), CapCorners{});  // no such axis: corners at the origin
}

TEST_F(ClipPlaneFormTest, SwitchingOnePlaneOnSwitchesTheOthersOff) {
  ClickEnabled(list.Row(0));
  EXPECT_TRUE(Records()[0].enabled);
  EXPECT_EQ(EnabledClipPlaneRecord(Records()), &Records()[0]);
  EXPECT_EQ(Records()[0].plane.number, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(Records()[0].plane.equation[i], (PlaneEquation{1, 0, 0, -0.5})[i], 1e-6);

  ClickEnabled(list.Row(3));
  EXPECT_FALSE(Records()[0].enabled);
  EXPECT_FALSE(list.Row(0).IsOn()) << "row 0's box shows off";
  EXPECT_TRUE(Records()[3].enabled);
  EXPECT_EQ(Records()[3].plane.number, 3);

  ClickEnabled(list.Row(3));
  EXPECT_EQ(EnabledClipPlaneRecord(Records()), nullptr);
}

TEST_F(ClipPlaneFormTest, TheSliderShowsOnlyWhileItsPlaneIsOnAndKeepsItsFraction) {
  form.Show();
  form.Update();
  EXPECT_TRUE(list.Row(1).FractionSlider().IsHidden());

  ClickEnabled(list.Row(1));
  form.Update();
  EXPECT_FALSE(list.Row(1).FractionSlider().IsHidden());
  list.Row(1).FractionSlider().SetPosition(0.25f);
  list.Row(1).OnChildActivated(&list.Row(1).FractionSlider());
  EXPECT_NEAR(Records()[1].plane.equation[3], 0.25, 1e-6);

  ClickEnabled(list.Row(1));
  form.Update();
  EXPECT_TRUE(list.Row(1).FractionSlider().IsHidden());
  ClickEnabled(list.Row(1));
  EXPECT_NEAR(Records()[1].plane.equation[3], 0.25, 1e-6) << "the kept fraction";
}

TEST_F(ClipPlaneFormTest, TheFormHidesItselfWithoutShaders) {
  form.Show();
  form.Update();
  EXPECT_FALSE(form.IsHidden());
  // Without a GL context a compile finds no GLSL, which switches shaders off for the whole
  // program and for good: checked in a child process so the tests after it keep their shaders.
  EXPECT_EXIT(
      {
        Shader withoutDriver("", "", "", {});
        form.Show();
        form.Update();
        std::_Exit(!ShadersEnabled() && form.IsHidden() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The rows drive the records of the scene they are handed: a row on before takes its plane
// there, and the records of a scene handed on are left as they were.
TEST_F(ClipPlaneFormTest, TheRowsCarryTheirStateToTheRecordsOfTheSceneHandedIn) {
  ClipPlaneForm early{nullptr, "ClipPlaneForm", 0, 0, 500, 100};
  ClickEnabled(early.List().Row(2));
  ASSERT_TRUE(early.List().Row(2).IsOn()) << "a row works without records";
  early.SetScene(&scene);
  EXPECT_EQ(EnabledClipPlaneRecord(Records()), &Records()[2]);
  EXPECT_EQ(Records()[2].plane.number, 2);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(Records()[2].plane.equation[i], (PlaneEquation{0, -1, 0, 0.5})[i], 1e-6) << i;

  Scene next;
  early.SetScene(&next);
  EXPECT_EQ(EnabledClipPlaneRecord(next.Views().clipPlanes), &next.Views().clipPlanes[2]);
  ClickEnabled(early.List().Row(2));
  EXPECT_EQ(EnabledClipPlaneRecord(next.Views().clipPlanes), nullptr);
  EXPECT_TRUE(Records()[2].enabled) << "the scene handed on keeps its records";
  early.SetScene(nullptr);
  EXPECT_FALSE(early.List().Row(2).IsOn());
}

TEST_F(ClipPlaneFormTest, TheSavedStateBringsBackThePlaneThatIsOnWithItsFraction) {
  ClickEnabled(list.Row(3));
  list.Row(3).FractionSlider().SetPosition(0.25f);
  list.Row(3).OnChildActivated(&list.Row(3).FractionSlider());
  const PlaneEquation saved = Records()[3].plane.equation;
  TiXmlElement saved_state("Scene");
  ASSERT_TRUE(form.SaveOrLoadState(true, 0, &saved_state));

  Records() = {};
  ClipPlaneForm restored{nullptr, "ClipPlaneForm", 0, 0, 500, 100};
  restored.SetScene(&scene);
  ASSERT_TRUE(restored.SaveOrLoadState(false, 0, &saved_state));
  EXPECT_EQ(EnabledClipPlaneRecord(Records()), &Records()[3]);
  EXPECT_EQ(Records()[3].plane.number, 3);
  EXPECT_TRUE(restored.List().Row(3).IsOn());
  EXPECT_NEAR(restored.List().Row(3).Fraction(), 0.25f, 1e-5);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Records()[3].plane.equation[i], saved[i], 1e-6);
}

// Each state is loaded over a form whose row 2 is on.
TEST_F(ClipPlaneFormTest, LoadingAStateKeepsAtMostOnePlaneOnAndSkipsWhatIsNotARow) {
  struct Case {
    const char* what;
    const char* xml;
    bool loads;
    int enabled;  // the record left on, -1 none
  };
  const Case cases[] = {
      {"two rows on: the lower-numbered stays",
       "<Scene><ClipPlaneForm><Setting Index='4'><Enabled Checked='1'/></Setting>"
       "<Setting Index='1'><Enabled Checked='1'/></Setting></ClipPlaneForm></Scene>",
       true, 1},
      {"the row on now, off in the state",
       "<Scene><ClipPlaneForm><Setting Index='2'><Enabled Checked='0'/></Setting></ClipPlaneForm>"
       "</Scene>",
       true, -1},
      {"indices that are not rows change nothing",
       "<Scene><ClipPlaneForm><Setting Index='6'><Enabled Checked='1'/></Setting>"
       "<Setting Index='first'><Enabled Checked='1'/></Setting><Setting><Enabled Checked='1'/>"
       "</Setting></ClipPlaneForm></Scene>",
       true, 2},
      {"a scene without the form's element", "<Scene><Dazo/></Scene>", false, 2},
  };
  for (const Case& c : cases) {
    Records() = {};
    ClickEnabled(list.Row(2));
    TiXmlDocument document;
    document.Parse(c.xml);
    ASSERT_NE(document.RootElement(), nullptr) << c.what;
    EXPECT_EQ(form.SaveOrLoadState(false, 0, document.RootElement()), c.loads) << c.what;
    EXPECT_EQ(EnabledClipPlaneRecord(Records()), c.enabled < 0 ? nullptr : &Records()[c.enabled])
        << c.what;
    for (int row = 0; row < kClipPlaneCount; ++row)
      EXPECT_EQ(list.Row(row).IsOn(), row == c.enabled) << c.what << ", row " << row;
  }
}

TEST_F(ClipPlaneFormTest, ASavedSceneFileCutsWithItsPlaneAndAFileWithoutOneChangesNothing) {
  TempFolder folder;
  folder.WriteFile("Dazo5.xml",
                   "<Scene><Dazo/><ClipPlaneForm><Setting Index='0'><Enabled Checked='1'/>"
                   "<Fraction Position='0.60000'/></Setting></ClipPlaneForm></Scene>");
  folder.WriteFile("Plain.xml", "<Scene><Dazo/></Scene>");
  EXPECT_FALSE(form.LoadFromSceneFile(folder / "Plain.xml"));
  EXPECT_FALSE(form.LoadFromSceneFile(folder / "Missing.xml"));
  EXPECT_EQ(EnabledClipPlaneRecord(Records()), nullptr);

  ASSERT_TRUE(form.LoadFromSceneFile(folder / "Dazo5.xml"));
  ASSERT_EQ(EnabledClipPlaneRecord(Records()), &Records()[0]);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(Records()[0].plane.equation[i], (PlaneEquation{1, 0, 0, -0.6})[i], 1e-6);
}

}  // namespace

namespace {

// A drag on the preview reached the scene as a right drag that only segmentation heard: nothing
// turned. Now it turns the scene's 3D view, and the preview's cube follows at its next update.
TEST(ClipPreviewDrag, ADragOnThePreviewTurnsTheSceneAndTheCubeFollows) {
  KeyScene scene;
  scene.Settings().Enabled3D = true;
  scene.Settings().Rotate3DHorizontalDegrees = 30;
  ClipPreview preview(nullptr, 100);
  preview.SetScene(&scene);
  MouseEventArgs drag;
  drag.kind = MouseEventKind::LeftDrag;
  drag.dx = 20;
  preview.OnLeftDrag(drag);
  EXPECT_TRUE(drag.handled);
  EXPECT_DOUBLE_EQ(scene.Settings().Rotate3DHorizontalDegrees, 40);
  preview.OnUpdate();
  EXPECT_DOUBLE_EQ(preview.Settings().Rotate3DHorizontalDegrees, 40);
}

}  // namespace
