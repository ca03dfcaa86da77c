// The window-size form: what Save and Apply ask of the window and write, and when they do nothing.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "gui/Button.h"
#include "gui/TextBox.h"

namespace {

class ConfigFormTest : public DocumentFixture {
 protected:
  ConfigFormTest() {
    document->CreateForms();
    form = TheDocumentForms().config;
    form->SetWindowResizer([this](int32_t w, int32_t h) { resizes.push_back({w, h}); });
    form->Control::Show();
    InstallScene().Open(5);  // Save and Apply need the scene with its view settings
  }
  void Type(const std::string& width, const std::string& height) {
    form->WidthBox()->SetText(width);
    form->HeightBox()->SetText(height);
  }
  std::string ConfigFile() const { return ReadWholeFile(base / "config.cfg"); }

  ConfigForm* form = nullptr;
  std::vector<std::pair<int32_t, int32_t>> resizes;
};

}  // namespace

TEST_F(ConfigFormTest, TheBoxesShowTheSizeOfTheMomentAndTakeDigitsOnly) {
  EXPECT_EQ(form->WidthBox()->GetText(), "1280");
  EXPECT_EQ(form->HeightBox()->GetText(), "1024");
  TheWindowState().Width = 800;
  EXPECT_EQ(form->WidthBox()->GetText(), "1280") << "not the current size";
  form->WidthBox()->OnKey('a');
  form->WidthBox()->OnKey('-');
  form->WidthBox()->OnKey('7');
  EXPECT_EQ(form->WidthBox()->GetText(), "12807");
  EXPECT_GE(form->GetWidth(), 100 + 4 + 200) << "the form grows to its rows";
}

// typed width, height -> requested client size (each side at least 512, no upper bound)
TEST_F(ConfigFormTest, SaveResizesWritesAndHides) {
  const struct {
    std::string width, height;
    int32_t w, h;
  } cases[] = {{"300", "2000", 512, 2000}, {"1024", "768", 1024, 768}, {"512", "511", 512, 512}, {"5000", "4000", 5000, 4000}};
  for (const auto& c : cases) {
    resizes.clear();
    form->Control::Show();
    Type(c.width, c.height);
    form->SaveButton()->Click();
    ASSERT_EQ(resizes.size(), 1u) << c.width;
    EXPECT_EQ(resizes[0], std::make_pair(c.w, c.h));
    EXPECT_EQ(ConfigFile(), std::to_string(c.w) + "\n" + std::to_string(c.h) + "\n");
    EXPECT_TRUE(form->IsHidden());
  }
}

TEST_F(ConfigFormTest, ApplyResizesOnlyAndStaysOpen) {
  Type("1024", "768");
  form->ApplyButton()->Click();
  EXPECT_EQ(resizes, (std::vector<std::pair<int32_t, int32_t>>{{1024, 768}}));
  EXPECT_FALSE(std::filesystem::exists(base / "config.cfg"));
  EXPECT_FALSE(form->IsHidden());
}

TEST_F(ConfigFormTest, WithoutNumbersOrWithoutTheSceneNothingHappens) {
  for (const auto& [width, height] : std::vector<std::pair<std::string, std::string>>{{"", "768"}, {"1024", ""}}) {
    Type(width, height);
    form->ApplyButton()->Click();
    form->SaveButton()->Click();
  }
  Type("1024", "768");
  delete TheDataDazo();
  TheDataDazo() = new DataDazo;  // a scene without view settings
  form->SaveButton()->Click();
  EXPECT_TRUE(resizes.empty());
  EXPECT_FALSE(std::filesystem::exists(base / "config.cfg"));
  EXPECT_FALSE(form->IsHidden());

  form->CloseBox()->Click();
  EXPECT_TRUE(form->IsHidden()) << "the close box hides it";
}
