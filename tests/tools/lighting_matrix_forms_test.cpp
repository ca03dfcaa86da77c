// The lighting form and the matrix form without a window: the light sliders bound to the scene's
// settings (also after the scene renews them), the shininess box and what it ignores, and the
// matrix boxes shown, saved, restored and written to an edited matrix. Window 800 x 600;
// DefaultFont DejaVu Sans Mono.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gui/Button.h"
#include "gui/DropDownBox.h"
#include "gui/PictureButton.h"
#include "gui/ScopedMonoFonts.h"
#include "gui/Slider.h"
#include "gui/TextBox.h"
#include "support/ScopedGuiState.h"
#include "tools/LightingForm.h"
#include "tools/MatrixForm.h"
#include "tools/SceneWithSettings.h"

namespace lighting_matrix_forms_test {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

class ToolFormsTest : public testing::Test {
 protected:
  ScopedMonoFonts font_;
  Control root_{nullptr, "Document", 0, 0, kWidth, kHeight};
  ScopedGuiState gui_{&root_, kWidth, kHeight};
};

class LightingFormTest : public ToolFormsTest {
 protected:
  LightingFormTest() { form_.SetScene(&scene_); }
  SceneWithSettings scene_;
  LightingForm form_{&root_, "LightingForm", 350, 350, 400, 100, true};
};

TEST_F(LightingFormTest, SlidersSitAtTheSceneLightAndWriteItThrough) {
  EXPECT_EQ(form_.ShininessBox().GetText(), "32.0");
  form_.OnUpdate();
  EXPECT_FLOAT_EQ(form_.AmbienceSlider().GetPosition(), 0.6f);
  EXPECT_FLOAT_EQ(form_.DiffuseSlider().GetPosition(), 0.15f);
  EXPECT_FLOAT_EQ(form_.SpecularSlider().GetPosition(), 1.0f);
  for (Slider* slider :
       {&form_.AmbienceSlider(), &form_.DiffuseSlider(), &form_.SpecularSlider()}) {
    EXPECT_EQ(slider->Minimum(), 0.0f);
    EXPECT_EQ(slider->Maximum(), 1.0f);
  }
  EXPECT_FLOAT_EQ(form_.DiffuseSlider().Default(), 0.15f);

  form_.AmbienceSlider().SetPosition(0.25f);
  form_.SpecularSlider().ChooseFromMenu("Set Minimum");
  EXPECT_FLOAT_EQ(scene_.Settings().LightAmbience, 0.25f);
  EXPECT_FLOAT_EQ(scene_.Settings().LightSpecular, 0.0f);
  form_.SpecularSlider().ChooseFromMenu("Set Default");
  EXPECT_FLOAT_EQ(scene_.Settings().LightSpecular, 1.0f);

  // A light changed elsewhere moves the handle in the next update.
  scene_.Settings().LightDiffuse = 0.75f;
  form_.OnUpdate();
  EXPECT_FLOAT_EQ(form_.DiffuseSlider().GetPosition(), 0.75f);
}

// Opening another body area gives the scene a new settings record: the next update binds the
// sliders to it, and until then the old record stays alive for them.
TEST_F(LightingFormTest, TheSlidersFollowANewSettingsRecord) {
  form_.OnUpdate();
  scene_.RenewSettings();
  form_.AmbienceSlider().SetPosition(0.5f);  // the old record, still held by the form
  EXPECT_FLOAT_EQ(scene_.Settings().LightAmbience, 0.6f);
  form_.OnUpdate();
  form_.AmbienceSlider().SetPosition(0.125f);
  EXPECT_FLOAT_EQ(scene_.Settings().LightAmbience, 0.125f);
}

TEST_F(LightingFormTest, TheShininessBoxTakesNumbersButZero) {
  const struct {
    std::string text;
    float expected;  // the exponent after the box reported the text, starting from 32
  } cases[] = {{"64", 64}, {"0", 32}, {"0.0", 32}, {"", 32}, {".", 32}, {"2.5", 2.5f}};
  for (const auto& c : cases) {
    scene_.Settings().LightShininess = 32;
    form_.ShininessBox().SetText(c.text);
    form_.OnChildActivated(&form_.ShininessBox());
    EXPECT_FLOAT_EQ(scene_.Settings().LightShininess, c.expected) << '"' << c.text << '"';
  }
  // Typing: only digits and '.' reach the box, and each accepted key reports the text.
  form_.ShininessBox().SetText("");
  for (char key : std::string("1x2-.5"))
    form_.ShininessBox().OnKey(static_cast<unsigned char>(key));
  EXPECT_EQ(form_.ShininessBox().GetText(), "12.5");
  EXPECT_FLOAT_EQ(scene_.Settings().LightShininess, 12.5f);
}

TEST_F(ToolFormsTest, WithoutASceneTheLightingFormChangesNothing) {
  LightingForm form(&root_, "LightingForm", 350, 350, 400, 100, true);
  form.OnUpdate();
  EXPECT_EQ(form.AmbienceSlider().BoundValue(), nullptr);
  form.ShininessBox().SetText("64");
  form.OnChildActivated(&form.ShininessBox());  // nothing to write into, nothing happens
  form.Show();
  form.OnChildActivated(form.CloseBox());
  EXPECT_TRUE(form.IsHidden());
}

class MatrixFormTest : public ToolFormsTest {
 protected:
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (int i = 0; i < 16; ++i) texts.push_back(form_.Box(i).GetText());
    return texts;
  }
  void TypeIntoAll(const std::string& text) {
    for (int i = 0; i < 16; ++i) form_.Box(i).SetText(text);
  }
  MatrixForm form_{&root_, "MatrixForm", kHeight / 2, kWidth / 2, 0, 0, false};
};

TEST_F(MatrixFormTest, UpdateShowsTheIdentityAtFirst) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(form_.Box(i).Name(), "Boxes[" + std::to_string(i) + "]");
  form_.UpdateButton().Click();
  const std::string one = "1.00000", zero = "0.00000";
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{one, zero, zero, zero, zero, one, zero, zero,
                                                  zero, zero, one, zero, zero, zero, zero, one}));
  // Four rows of four: box 4r + c sits in row r, column c.
  EXPECT_EQ(form_.Box(5).GetTop(), form_.Box(4).GetTop());
  EXPECT_GT(form_.Box(4).GetTop(), form_.Box(3).GetTop());
  EXPECT_GT(form_.Box(5).GetLeft(), form_.Box(4).GetLeft());
  EXPECT_GT(form_.SaveButton().GetTop(), form_.Box(15).GetTop());
}

TEST_F(MatrixFormTest, SavedMatricesAreKeptAndComeBackFromPreviousResults) {
  TypeIntoAll("2");
  form_.SaveButton().Click();
  form_.SaveButton().Click();
  ASSERT_EQ(form_.SavedMatrices().size(), 2u);
  MatrixForm::Matrix twos;
  twos.fill(2);
  EXPECT_EQ(form_.SavedMatrices()[0], twos);
  EXPECT_EQ(form_.SavedMatrices()[1], twos);
  EXPECT_EQ(form_.PreviousResults().Count(), 2);

  // Boxes that are not numbers are saved as 0.
  TypeIntoAll("abc");
  form_.Box(0).SetText("-1.5");
  form_.SaveButton().Click();
  MatrixForm::Matrix third{};
  third[0] = -1.5f;
  EXPECT_EQ(form_.SavedMatrices().back(), third);

  // Choosing the first entry brings the twos back into the boxes.
  form_.PreviousResults().SelectValue("0");
  form_.OnChildActivated(&form_.PreviousResults());
  EXPECT_EQ(form_.Values(), twos);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(16, "2.00000"));
  // An entry that names no saved matrix changes nothing.
  form_.PreviousResults().AddItem(DropDownItem("Stray", "7"));
  form_.PreviousResults().SelectValue("7");
  form_.OnChildActivated(&form_.PreviousResults());
  EXPECT_EQ(form_.Values(), twos);
}

TEST_F(MatrixFormTest, AnEditedMatrixIsShownAndWritten) {
  std::array<float, 16> edited{};
  for (int i = 0; i < 16; ++i) edited[static_cast<size_t>(i)] = static_cast<float>(i) / 4;
  form_.SetEditedMatrix(edited.data());
  form_.UpdateButton().Click();
  EXPECT_EQ(form_.Box(5).GetText(), "1.25000");
  form_.Box(15).SetText("9");
  form_.SaveButton().Click();
  EXPECT_EQ(edited[15], 9.0f);
  EXPECT_EQ(edited[5], 1.25f);
}

}  // namespace

}  // namespace lighting_matrix_forms_test
