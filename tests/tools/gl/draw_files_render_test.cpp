// The draw tools form and its file chooser drawn and used with the pointer: a drawing saved and
// loaded back with the form's own buttons, and the chooser listing the server's and the local
// draw files in one list, a click on a row loading that file. Screenshots: draw_tools_form.png
// and load_file_chooser.png next to the test output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../DrawFilesWorld.h"
#include "gui/ColorExample.h"
#include "gui/ListBox.h"
#include "gui/PictureButton.h"
#include "gui/PictureToggleButton.h"
#include "gui/TextBox.h"
#include "support/GLTestFixture.h"
#include "support/ScriptedInput.h"
#include "support/TestOutputFolder.h"
#include "tools/DrawToolsForm.h"
#include "tools/LoadFileForm.h"

namespace draw_files_render_test {

namespace {

const std::string kOutputFolder = TestOutputFolder();
constexpr ColorRGBA kYellow{255, 255, 0, 255};
constexpr ColorRGBA kWhite{255, 255, 255, 255};

class DrawFilesRenderTest : public GLTestFixture {
 protected:
  DrawFilesRenderTest() {
    tools.SetScene(&scene);
    tools.SetFileChooser(&chooser);
    tools.Show();
  }
  // A left click at the centre of a control, in window coordinates.
  void ClickOn(Control& control) {
    input.LeftClickAt(control.ScreenLeft() + control.GetWidth() / 2,
                      kHeight - control.ScreenTopGL() + control.GetHeight() / 2);
  }
  void Frame() {
    world.root.Update();
    RenderFrame([&] { world.root.Render(); });
  }

  DrawFilesWorld world{kWidth, kHeight};
  DrawScene& scene = world.scene;
  LoadFileForm chooser{&world.root, "LoadFileForm", 10, 10, 300, 220};
  DrawToolsForm tools{&world.root, "DrawToolsForm", 10, 0, 350, 0};
  ScriptedInput input;
};

TEST_F(DrawFilesRenderTest, ADrawingIsSavedAndLoadedBackWithTheFormsButtons) {
  scene.Draw(4, 10, 10);
  Frame();
  EXPECT_TRUE(PixelIs(tools.ColorSwatch().ScreenLeft() + 8,
                      kHeight - tools.ColorSwatch().ScreenTopGL() + 8, kYellow))
      << "the swatch shows the stroke colour";

  ClickOn(tools.FileNameBox());
  for (char c : std::string("liver")) input.Char(c);
  ASSERT_EQ(tools.FileNameBox().GetText(), "liver");
  ClickOn(tools.SaveButton());
  ASSERT_TRUE(std::filesystem::exists(world.SavedFile("liver.draw")));
  world.TakeMessage();

  ClickOn(tools.NewButton());
  EXPECT_EQ(scene.PointsOn(4), 0);
  EXPECT_EQ(tools.FileNameBox().GetText(), "");
  ClickOn(tools.FileNameBox());
  for (char c : std::string("liver")) input.Char(c);
  ClickOn(tools.LoadButton());
  EXPECT_EQ(scene.PointsOn(4), 2);
  EXPECT_NE(world.TakeMessage().find("loaded successfully"), std::string::npos);

  ClickOn(tools.EnableButton());
  EXPECT_TRUE(scene.Settings().FreehandMode);
  Frame();
  EXPECT_TRUE(SaveFrame(kOutputFolder + "/draw_tools_form.png"));
}

TEST_F(DrawFilesRenderTest, TheChooserListsServerAndLocalFilesAndAClickOnARowLoadsIt) {
  ServedLink link(world.base, world.served);
  world.served.WriteFile("DrawFiles/lung.draw", "");
  world.served.WriteFile("DrawFiles/aorta.draw", "");
  scene.Draw(4, 10, 10);
  tools.FileNameBox().SetText("liver");
  tools.SaveButton().Click();
  world.TakeMessage();
  std::filesystem::create_directories(world.served / "Files/Viewer/Zodu/SaveFiles");
  std::filesystem::copy_file(world.SavedFile("liver.draw"),
                             world.served / "Files/Viewer/Zodu/SaveFiles/lung.draw");
  tools.NewButton().Click();

  ClickOn(tools.LoadButton());  // no name: the chooser
  ASSERT_FALSE(chooser.IsHidden());
  ASSERT_TRUE(WaitUntil([&] {
    ScopedLock guard(ReplyLock());
    return !chooser.ReplyText()->empty();
  }));
  input.MoveTo(kWidth - 4, kHeight - 4);  // off the list: no row drawn hovered
  Frame();
  std::vector<std::string> listed;
  for (const DropDownItem& item : chooser.FileListBox().Shown()) listed.push_back(item.label);
  ASSERT_EQ(listed, (std::vector<std::string>{"aorta", "liver", "lung"}));

  // Three rows of white text, nothing below them.
  ListBox& list = chooser.FileListBox();
  const int x0 = list.ScreenLeft(), x1 = list.ScreenLeft() + 60;
  const int top = kHeight - list.ScreenTopGL();
  const int line = ScopedMonoFonts::kLine;
  for (int row = 0; row < 3; ++row)
    EXPECT_TRUE(AnyPixelIs(x0, top + row * line, x1, top + (row + 1) * line - 1, kWhite, 40))
        << row;
  EXPECT_FALSE(AnyPixelIs(x0, top + 3 * line, x1, top + 5 * line, kWhite, 40));
  EXPECT_TRUE(SaveFrame(kOutputFolder + "/load_file_chooser.png"));

  input.LeftClickAt(x0 + 20, top + 2 * line + line / 2);  // "lung"
  EXPECT_TRUE(chooser.IsHidden());
  EXPECT_EQ(tools.FileNameBox().GetText(), "lung");
  EXPECT_EQ(scene.PointsOn(4), 2) << "fetched from the server and loaded";
}

}  // namespace

}  // namespace draw_files_render_test
