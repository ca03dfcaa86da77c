// The window-size form: what Save and Apply ask of the window and write, and when they do nothing.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "ProgramRun.h"
#include "gui/Button.h"
#include "gui/Label.h"
#include "gui/MessageBoxForm.h"
#include "gui/TextBox.h"
#include "gui/ToolkitContext.h"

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
  Toolkit().Window.Width = 800;
  EXPECT_EQ(form->WidthBox()->GetText(), "1280") << "not the current size";
  form->WidthBox()->OnKey('a');
  form->WidthBox()->OnKey('-');
  form->WidthBox()->OnKey('7');
  EXPECT_EQ(form->WidthBox()->GetText(), "12807");
  EXPECT_GE(form->GetWidth(), 100 + 4 + 200) << "the form grows to its rows";
}

// typed width, height -> requested client size (each side raised to at least 512)
TEST_F(ConfigFormTest, SaveResizesWritesAndHides) {
  const struct {
    std::string width, height;
    int32_t w, h;
  } cases[] = {{"300", "2000", 512, 2000},
               {"1024", "768", 1024, 768},
               {"512", "511", 512, 512},
               {"3840", "2400", 3840, 2400},
               {"10", "0", 512, 512}};
  for (const auto& c : cases) {
    resizes.clear();
    form->Control::Show();
    Type(c.width, c.height);
    form->SaveButton()->Click();
    ASSERT_EQ(resizes.size(), 1u) << c.width;
    EXPECT_EQ(resizes[0], std::make_pair(c.w, c.h));
    EXPECT_EQ(ConfigFile(), std::to_string(c.w) + "\n" + std::to_string(c.h) + "\n");
    EXPECT_TRUE(form->IsHidden());
    EXPECT_TRUE(TheMessageBox()->IsHidden()) << "nothing to say";
  }
}

// Save once wrote any size at all, and the next start, refusing it, copied the default over it.
// Now the form refuses what the next start would refuse, and says why.
// typed width, height -> the message; no resize, no file, the form stays open
TEST_F(ConfigFormTest, ASizeTheNextStartWouldRefuseIsRefusedAndTold) {
  const struct {
    std::string width, height;
    const char* message;
  } cases[] = {
      {"5000", "768", "Width 5000 is outside 50..3840"},
      {"1024", "2401", "Height 2401 is outside 50..2400"},
      {"3841", "9999", "Width 3841 is outside 50..3840"},
      {"99999999999999999999", "768", "Width 99999999999999999999 is outside 50..3840"},
      {"", "768", "Width is missing; expected a whole number in 50..3840"},
      {"1024", "", "Height is missing; expected a whole number in 50..2400"},
  };
  for (Button* button : {form->SaveButton(), form->ApplyButton()}) {
    for (const auto& c : cases) {
      TheMessageBox()->Control::Hide();
      Type(c.width, c.height);
      button->Click();
      EXPECT_TRUE(resizes.empty()) << c.message;
      EXPECT_FALSE(std::filesystem::exists(base / "config.cfg")) << c.message;
      EXPECT_FALSE(form->IsHidden()) << c.message;
      EXPECT_FALSE(TheMessageBox()->IsHidden()) << c.message;
      EXPECT_EQ(TheMessageBox()->MessageLabel()->Text(), c.message);
      EXPECT_EQ(TheMessageBox()->Text(), "Window Size");
    }
  }
}

// A size that could not be written was only logged: the user thought the next start would have
// it. Now the failure is told with the file and the reason, and the window takes the size still.
TEST_F(ConfigFormTest, ASaveThatCannotBeWrittenIsTold) {
  base.MakeFolder("config.cfg/inner");
  Type("1024", "768");
  form->SaveButton()->Click();
  ASSERT_EQ(resizes.size(), 1u);
  EXPECT_FALSE(TheMessageBox()->IsHidden());
  EXPECT_EQ(TheMessageBox()->MessageLabel()->Text(),
            "The window size could not be saved: " + base / "config.cfg" +
                ": a folder has its name.");
  EXPECT_TRUE(std::filesystem::is_directory(base / "config.cfg/inner"));
}

// The size Save wrote is the size the real program starts with next time.
TEST_F(ConfigFormTest, ASavedSizeIsReadBackAtTheNextStart) {
  const struct {
    std::string width, height;
    const char* start;
  } cases[] = {{"300", "2000", "Program Start (Width=512, Height=2000)"},
               {"3840", "2400", "Program Start (Width=3840, Height=2400)"}};
  base.WriteFile("Viewer/config.cfg", "1280\n800\n");  // the default copy, which must not win
  for (const auto& c : cases) {
    form->Control::Show();
    Type(c.width, c.height);
    form->SaveButton()->Click();
    std::filesystem::remove_all(base / "Viewer/Logs");
    const ProgramRun program = RunProgramWithoutDisplay(base, {});
    EXPECT_NE(program.log.find(c.start), std::string::npos) << program.log;
    EXPECT_EQ(program.log.find("ReadConfigFile"), std::string::npos) << program.log;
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
  document->ReplaceScene(std::make_unique<Scene>());  // a scene without view settings
  form->SaveButton()->Click();
  EXPECT_TRUE(resizes.empty());
  EXPECT_FALSE(std::filesystem::exists(base / "config.cfg"));
  EXPECT_FALSE(form->IsHidden());

  form->CloseBox()->Click();
  EXPECT_TRUE(form->IsHidden()) << "the close box hides it";
}
