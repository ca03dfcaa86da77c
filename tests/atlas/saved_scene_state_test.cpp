// The scene state read from a saved scene or work file before the scene owner applies it: what an
// absent or unreadable attribute leaves, and which objects are left out.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

#include "atlas/BodyArea.h"
#include "atlas/SavedSceneState.h"
#include "atlasgen/ElementWriter.h"
#include "support/TempFolder.h"

namespace {

std::optional<SavedSceneState> Read(const char* xml) {
  TiXmlDocument document;
  document.Parse(xml);
  return ReadSavedSceneState(&document);
}

TEST(SavedSceneStateTest, ReadsWhatIsThereAndLeavesTheRestEmpty) {
  EXPECT_FALSE(Read("<Other/>").has_value());
  EXPECT_FALSE(ReadSavedSceneState(nullptr).has_value());

  const auto bare = Read("<Dazo><BodyArea SliceNumber=\"twelve\"/></Dazo>");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->SliceNumber, 0);
  EXPECT_FALSE(bare->HasVisibilityList);
  EXPECT_TRUE(bare->DrawSettings.Enabled2D) << "the defaults";

  const auto full = Read(
      "<Dazo><BodyArea SliceNumber=\"12\"/><DrawSettings Enabled3D=\"1\"/><VisibilityList>"
      "<Object UID=\"x7\" ShowLeft=\"1\"/>"
      "<Object UID=\"7\" ShowLeft=\"1\"><Color Red=\"300\" Green=\"g\"/></Object>"
      "<Object UID=\"8\" ShowLeft=\"0\" ShowRight=\"2\"/>"
      "</VisibilityList></Dazo>");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->SliceNumber, 12);
  EXPECT_TRUE(full->DrawSettings.Enabled3D);
  EXPECT_TRUE(full->HasVisibilityList);
  ASSERT_EQ(full->Structures.size(), 2u) << "the object whose UID is no number is left out";
  const SavedStructure& seven = full->Structures[0];
  EXPECT_EQ(seven.Uid, 7);
  EXPECT_EQ(seven.ShowLeft, std::optional<bool>(true));
  EXPECT_FALSE(seven.ShowRight.has_value());
  EXPECT_EQ(seven.Color, (ColorChannels{uint8_t{44}, std::nullopt, std::nullopt, std::nullopt}));
  const SavedStructure& eight = full->Structures[1];
  EXPECT_EQ(eight.ShowLeft, std::optional<bool>(false));
  EXPECT_EQ(eight.ShowRight, std::optional<bool>(true));
}

// The generated scene once held a root of its own and three or four view settings, so that the
// rest came from the window of whoever loaded it; it is now the form the program saves (its root,
// every view setting in the program's order) and reads back as written.
TEST(SavedSceneStateTest, TheGeneratedSceneIsTheProgramsFormAndReadsBackAsWritten) {
  TempFolder folder;
  const std::string path = folder.Path() + "/Dazo5.xml";
  CurrentDrawSettings view;
  view.Enabled3D = true;
  view.Rotate3DHorizontalDegrees = 0;
  view.Rotate3DVerticalDegrees = 10;
  view.TranslateZ3D = 294.5f;
  view.Opacity3DBezier = 0.25f;
  atlasgen::SetWindowAxialView(view, 320, 240);
  ASSERT_TRUE(atlasgen::WriteSceneState(path, 89, {{5000001, {150, 200, 255}, 128}}, view, {3, 0.3}));
  TiXmlDocument document(path.c_str());
  ASSERT_TRUE(document.LoadFile());
  TiXmlElement* root = document.RootElement();
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->Value(), "Document");
  const TiXmlAttribute* made = root->FirstAttribute();
  for (const char* name : {"CreationDateTime", "CreationUserName", "CreationHostName"}) {
    ASSERT_NE(made, nullptr) << name;
    EXPECT_STREQ(made->Name(), name);
    made = made->Next();
  }

  CurrentDrawSettings defaults;
  TiXmlElement saved("Dazo");
  CurrentDrawSettings::SaveOrLoad(true, defaults, &saved);
  const TiXmlElement* expected = saved.FirstChildElement("DrawSettings");
  const TiXmlElement* written = root->FirstChildElement("Dazo")->FirstChildElement("DrawSettings");
  ASSERT_NE(written, nullptr);
  const TiXmlAttribute* want = expected->FirstAttribute();
  const TiXmlAttribute* got = written->FirstAttribute();
  for (; want != nullptr && got != nullptr; want = want->Next(), got = got->Next())
    EXPECT_STREQ(got->Name(), want->Name());
  EXPECT_TRUE(want == nullptr && got == nullptr) << "the same number of view settings";
  EXPECT_STREQ(written->Attribute("TranslateZ3D"), "294.50000");
  EXPECT_STREQ(written->Attribute("TranslateX2D"), "106.66666");
  EXPECT_STREQ(written->Attribute("Zoom2D"), "103.92305");

  // Read back: the 2D pan and zoom are those written, whatever window reads them.
  const std::optional<SavedSceneState> scene = ReadSavedSceneState(root);
  ASSERT_TRUE(scene.has_value());
  EXPECT_EQ(scene->SliceNumber, 89);
  EXPECT_TRUE(scene->DrawSettings.Enabled2D);
  EXPECT_TRUE(scene->DrawSettings.Enabled3D);
  EXPECT_FLOAT_EQ(scene->DrawSettings.TranslateZ3D, 294.5f);
  EXPECT_DOUBLE_EQ(scene->DrawSettings.Rotate3DHorizontalDegrees, 0);
  EXPECT_DOUBLE_EQ(scene->DrawSettings.Rotate3DVerticalDegrees, 10);
  EXPECT_FLOAT_EQ(scene->DrawSettings.Opacity3DBezier, 0.25f);
  EXPECT_NEAR(scene->DrawSettings.TranslateX2D, 320.0 / 3, 1e-4);
  EXPECT_NEAR(scene->DrawSettings.TranslateY2D, 80, 1e-4);
  EXPECT_NEAR(scene->DrawSettings.Zoom2D, 240 * 0.75 / std::sqrt(3.0), 1e-4);
  ASSERT_EQ(scene->Structures.size(), 1u);
  EXPECT_EQ(scene->Structures[0].Uid, 5000001);
  Rgba colour = {0, 0, 0, 0};
  ApplyColorChannels(scene->Structures[0].Color, colour);
  EXPECT_EQ(colour, (Rgba{150, 200, 255, 128}));
}

// The generated scenes' axial view is fitted as the program fits it when it lays the scene out.
TEST(SavedSceneStateTest, TheGeneratorFitsTheAxialViewAsTheProgramDoes) {
  const struct {
    double scaleX, scaleY;
    int width, height;
  } cases[] = {{358.4, 358.4, 908, 512}, {400, 300, 320, 240}, {100, 400, 300, 300}};
  for (const auto& c : cases) {
    BodyArea area;
    area.ScaleX = c.scaleX;
    area.ScaleY = c.scaleY;
    CurrentDrawSettings program, generated;
    area.Fit2DView(program, 0, 0, c.width, c.height);
    atlasgen::FitAxialView(generated, c.scaleX, c.scaleY, c.width, c.height);
    EXPECT_FLOAT_EQ(generated.Zoom2D, program.Zoom2D) << c.scaleX << " x " << c.scaleY;
    EXPECT_NEAR(generated.TranslateX2D, program.TranslateX2D, 1e-9) << c.scaleX << " x " << c.scaleY;
    EXPECT_NEAR(generated.TranslateY2D, program.TranslateY2D, 1e-9) << c.scaleX << " x " << c.scaleY;
  }
}

}  // namespace
