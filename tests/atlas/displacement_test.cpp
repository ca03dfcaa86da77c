// The displacement tool without GL: the CPU reference of the shaders' formula, the uniforms the
// slice passes hand the model programs, and the form's pick (label, log line, pick while hidden).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include <glm/gtc/matrix_transform.hpp>

#include "atlasviews/Scene.h"
#include "atlasviews/Displacement.h"
#include "atlasviews/DisplacementForm.h"
#include "core/log_capture.h"
#include "gui/Label.h"
#include "gui/PictureToggleButton.h"
#include "support/ScopedGuiState.h"

namespace {

TEST(DisplacementFormula, NothingMovesWithoutMassInfiltrationOrDirection) {
  const glm::dvec3 size(200, 100, 50);
  const glm::dvec3 picked(10, 20, 30);
  struct Case {
    const char* what;
    glm::dvec3 vertex;
    glm::dvec3 volumeSize;
    double mass, infiltration;
  };
  const Case cases[] = {
      {"infiltration 0", {15, 20, 30}, size, 1.0, 0.0},
      {"negative infiltration", {15, 20, 30}, size, 1.0, -0.1},
      {"mass 0", {15, 20, 30}, size, 0.0, 0.17},
      {"vertex at the picked position", picked, size, 1.0, 0.17},
      {"volume size with an empty axis", {15, 20, 30}, {200, 0, 50}, 1.0, 0.17},
  };
  for (const Case& c : cases) {
    const glm::dvec3 moved =
        DisplacedVertex(c.vertex, picked, c.volumeSize, c.mass, c.infiltration);
    EXPECT_FALSE(std::isnan(moved.x) || std::isnan(moved.y) || std::isnan(moved.z)) << c.what;
    EXPECT_EQ(moved, c.vertex) << c.what;
  }
}

TEST(DisplacementFormula, MovesAwayFromThePickByAKnownAmount) {
  // D = (0.1, 0, 0), L = 0.1, T = exp(-1): the vertex moves e^-1 of a tenth of the size away.
  const glm::dvec3 moved = DisplacedVertex({0, 5, 5}, {1, 5, 5}, {10, 10, 10}, 1.0, 0.1);
  EXPECT_NEAR(moved.x, -std::exp(-1.0), 1e-12);
  EXPECT_DOUBLE_EQ(moved.y, 5);
  EXPECT_DOUBLE_EQ(moved.z, 5);
}

TEST(DisplacementFormula, EachAxisMovesAtMostATenthOfTheMassTimesItsSize) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  const glm::dvec3 size(300, 120, 40);
  const glm::dvec3 picked(5, -3, 2);
  for (int i = 0; i < 2000; ++i) {
    const glm::dvec3 vertex =
        picked + glm::dvec3(unit(random), unit(random), unit(random)) * size * 0.1;
    const double mass = (unit(random) + 1) / 2;
    const double infiltration = 0.1768 * (unit(random) + 1) / 2 + 1e-4;
    const glm::dvec3 step = DisplacedVertex(vertex, picked, size, mass, infiltration) - vertex;
    for (int a = 0; a < 3; ++a) {
      EXPECT_LE(std::abs(step[a]), mass / 10 * size[a] + 1e-9);
      // Away from the pick: the step never points towards it.
      EXPECT_LE(step[a] * (picked[a] - vertex[a]), 1e-12);
    }
  }
}

class DisplacementFormTest : public ::testing::Test {
 protected:
  // A scene owner holding an (unloaded) body area, as the pick callback needs one.
  struct SceneWithArea : Scene {
    SceneWithArea() { bodyArea = new BodyArea; }
  };
  void SetUp() override { form.SetScene(&scene); }

  // What a click on "ButtonSelect" does: the button flips and reports to the form.
  void ClickSelect() {
    form.SelectButton().SetFlag(!form.SelectButton().Flag());
    form.OnChildActivated(&form.SelectButton());
  }
  PointPickCallback& Pick() { return scene.CurrentBodyArea()->PointPick; }

  ScopedGuiState gui;
  SceneWithArea scene;
  DisplacementForm form{nullptr, "DisplacementForm", 0, 0, 400, 100};
};

TEST_F(DisplacementFormTest, APickSetsThePositionTheLabelAndTheLogLine) {
  EXPECT_EQ(TheDisplacementTool(), &form);
  EXPECT_TRUE(form.IsOn()) << "switched on at creation";
  form.Show();
  ClickSelect();
  ASSERT_TRUE(Pick().IsSet());
  LogCapture log;
  EXPECT_TRUE(Pick().Call(-0.7, 2.9, 10.2));
  EXPECT_EQ(form.PickedPosition, glm::dvec3(-0.7, 2.9, 10.2));
  EXPECT_EQ(form.PositionLabel().Text(), "(0, 2, 10)");
  const std::vector<std::string> lines = log.Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "-0.70000\\2.90000\\10.20000");

  ClickSelect();  // pick mode off: the callback goes
  EXPECT_FALSE(Pick().IsSet());
}

TEST_F(DisplacementFormTest, APickWhileHiddenClearsTheCallbackAndChangesNothing) {
  form.Show();
  ClickSelect();
  ASSERT_TRUE(Pick().Call(1, 2, 3));
  form.Hide();
  EXPECT_TRUE(Pick().Call(40, 50, 60));
  EXPECT_FALSE(Pick().IsSet()) << "the hidden form removed the callback";
  EXPECT_EQ(form.PickedPosition, glm::dvec3(1, 2, 3));
  EXPECT_EQ(form.PositionLabel().Text(), "(1, 2, 3)");
  EXPECT_FALSE(Pick().Call(70, 80, 90)) << "later clicks no longer reach the tool";

  form.Show();  // still in pick mode: the next update installs the callback again
  form.Update();
  EXPECT_TRUE(Pick().IsSet());
}

TEST_F(DisplacementFormTest, UniformsCarryTheToolOnlyWhileItIsOn) {
  form.PickedPosition = {12, 14, 16};
  form.MassEffect = 0.5f;
  form.Infiltration = 0.01f;
  const glm::dmat4 placement = glm::translate(glm::dmat4(1.0), glm::dvec3(10, 10, 10));
  const glm::dvec3 size(300, 200, 100);

  DisplacementUniforms u = DisplacementUniformsFor(&form, placement, size, true);
  EXPECT_EQ(u.position, glm::vec3(2, 4, 6)) << "into slice coordinates";
  EXPECT_EQ(u.volumeSize, glm::vec3(300, 200, 100));
  EXPECT_FLOAT_EQ(u.mass, 0.5f);
  EXPECT_FLOAT_EQ(u.infil, 0.1f);

  u = DisplacementUniformsFor(&form, placement, size, false);
  EXPECT_EQ(u.position, glm::vec3(2, 4, 6));
  EXPECT_EQ(u.mass, 0.0f);
  EXPECT_EQ(u.infil, 0.0f);

  form.EnableButton().SetFlag(false);  // switched off: as without a tool
  for (const DisplacementForm* tool : {static_cast<const DisplacementForm*>(&form),
                                       static_cast<const DisplacementForm*>(nullptr)}) {
    u = DisplacementUniformsFor(tool, placement, size, true);
    EXPECT_EQ(u.position, glm::vec3(0, 0, 0));
    EXPECT_EQ(u.volumeSize, glm::vec3(300, 200, 100));
    EXPECT_EQ(u.mass, 0.0f);
    EXPECT_EQ(u.infil, 0.0f);
  }
  // Switching back on brings the same displacement back.
  form.EnableButton().SetFlag(true);
  EXPECT_FLOAT_EQ(DisplacementUniformsFor(&form, placement, size, true).mass, 0.5f);
}

}  // namespace
